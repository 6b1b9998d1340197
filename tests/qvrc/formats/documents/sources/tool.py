import os
import sys
from pathlib import Path


def count_lines(path):
    with open(path) as f:
        return sum(1 for _ in f)


class Totals:
    def __init__(self):
        self.lines = 0


if __name__ == "__main__":
    totals = Totals()
    for name in sys.argv[1:]:
        totals.lines += count_lines(Path(name))
    print(totals.lines, os.getcwd())
