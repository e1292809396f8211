"""The reference for the import benchmark: CPython's csv.reader over the same export text.

Usage: python3 csv_reader_reference.py EXPORT_FILE
Prints the number of records read and the seconds the reader took (reading the file and wrapping its
text for the reader excluded, as the import is handed its text ready in memory).
"""
import csv
import io
import sys
import time


def main() -> None:
    with open(sys.argv[1], encoding="utf-8", newline="") as export:
        text = export.read()
    # Building the StringIO copies the whole text into its own buffer, which takes longer than the
    # reading itself; it is no work of csv.reader, so it stays outside the timed part.
    lines = io.StringIO(text, newline="")
    start = time.perf_counter()
    records = 0
    for _ in csv.reader(lines):
        records += 1
    elapsed = time.perf_counter() - start
    print(records, f"{elapsed:.6f}")


if __name__ == "__main__":
    main()
