#!/usr/bin/python3
"""The Python side of the import comparison: reads a file into a list of rows of text, as the
import does, and prints the seconds it took. Usage: import_python.py csv|xlsx FILE"""
import csv
import sys
import time

kind, path = sys.argv[1], sys.argv[2]
start = time.perf_counter()
if kind == "csv":
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = [row for row in csv.reader(f)]
else:
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    rows = [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    book.close()
elapsed = time.perf_counter() - start
print("%.3f %d" % (elapsed, sum(len(r) for r in rows)))
