#!/usr/bin/python3
"""The same spreadsheet work done with openpyxl, the anchor of
bench_spreadsheets.

  openpyxl_compare.py                      write 100,000 books, then add 100
  openpyxl_compare.py append PATH FIRST N  load PATH, add books FIRST..FIRST+N-1
                                           that it lacks, save; prints seconds
"""

import os
import sys
import tempfile
import time

import openpyxl

LARGE = 100_000
FEW = 100
TITLES = ["Title", "Subtitle", "Authors", "Publisher", "Place of Publication",
          "Year", "Pages", "ISBN", "URL", "Tags", "Note"]


def row(i):
    return [f"Collected Essays on Things, Volume {i}", "With Notes & Commentary",
            "Brandt, Ilse; Müller, Jo", "Verlag am See", "Zürich", 1950 + i % 70,
            "xii, 320", f"978{i:010d}", f"https://example.org/books/{i}",
            "Philosophy, Essays", None]


def timed(label, work):
    start = time.perf_counter()
    work()
    print(f"{label:<40} {1000 * (time.perf_counter() - start):10.0f} ms")


def write(path, count):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(TITLES)
    for i in range(count):
        ws.append(row(i))
    wb.save(path)


def append(path, first, count):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    known = {str(c.value) for c in ws["H"][1:]}
    for i in range(first, first + count):
        if f"978{i:010d}" not in known:
            ws.append(row(i))
    wb.save(path)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "append":
        start = time.perf_counter()
        append(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        print(f"{time.perf_counter() - start:.3f}")
        return
    path = os.path.join(tempfile.mkdtemp(), "books.xlsx")
    timed(f"openpyxl write {LARGE} books", lambda: write(path, LARGE))
    timed(f"openpyxl append {FEW} to {LARGE} rows",
          lambda: append(path, LARGE - FEW // 2, FEW))


if __name__ == "__main__":
    main()
