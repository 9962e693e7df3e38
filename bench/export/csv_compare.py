#!/usr/bin/python3
"""The CSV append of bench_csv done with Python's csv module: read the file,
collect the ISBN column, add the books it lacks at the end. Prints the
seconds taken. Run: csv_compare.py <file> <first book> <count>"""

import csv
import sys
import time


def row(i):
    return [f"Collected Essays on Things, Volume {i}", "With Notes & Commentary",
            "Brandt, Ilse; Müller, Jo", "Verlag am See", "Zürich", 1950 + i % 70,
            "xii, 320", f"978{i:010d}", f"https://example.org/books/{i}",
            "Philosophy, Essays", ""]


def key(text):
    return "".join(c for c in text.upper() if c in "0123456789X")


def main():
    path, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    start = time.perf_counter()
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = csv.reader(f)
        column = [title.strip().lower() for title in next(rows)].index("isbn")
        known = {key(r[column]) for r in rows if len(r) > column}
    with open(path, "a", newline="", encoding="utf-8") as f:
        writer = csv.writer(f, lineterminator="\r\n")
        for i in range(first, first + count):
            if key(f"978{i:010d}") not in known:
                writer.writerow(row(i))
    print(time.perf_counter() - start)


main()
