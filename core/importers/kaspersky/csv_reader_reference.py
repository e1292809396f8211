"""The reference for the import benchmark: CPython's csv.reader over the same export text.

Usage: python3 csv_reader_reference.py EXPORT_FILE
Prints the number of records read and the seconds the reader took (reading the file excluded).
"""
import csv
import io
import sys
import time


def main() -> None:
    with open(sys.argv[1], encoding="utf-8", newline="") as export:
        text = export.read()
    start = time.perf_counter()
    records = 0
    for _ in csv.reader(io.StringIO(text, newline="")):
        records += 1
    elapsed = time.perf_counter() - start
    print(records, f"{elapsed:.6f}")


if __name__ == "__main__":
    main()
