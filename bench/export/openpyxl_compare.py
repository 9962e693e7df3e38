#!/usr/bin/python3
"""The same spreadsheet work done with openpyxl, for comparison with
bench_spreadsheets: write a workbook of 100,000 books, then add 100 books to
it (load, append, save). Run: bench/export/openpyxl_compare.py"""

import os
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


def main():
    path = os.path.join(tempfile.mkdtemp(), "books.xlsx")

    def write():
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.append(TITLES)
        for i in range(LARGE):
            ws.append(row(i))
        wb.save(path)

    def append():
        wb = openpyxl.load_workbook(path)
        ws = wb.worksheets[0]
        known = {str(c.value) for c in ws["H"][1:]}
        for i in range(LARGE - FEW // 2, LARGE + FEW // 2):
            if f"978{i:010d}" not in known:
                ws.append(row(i))
        wb.save(path)

    timed(f"openpyxl write {LARGE} books", write)
    timed(f"openpyxl append {FEW} to {LARGE} rows", append)


if __name__ == "__main__":
    main()
