#!/usr/bin/env python3
"""--prove against the way to the same answer without it.

The bubble sort of the examples is proved equal to itself (the worst case:
every class runs, in both programs) on every world of 1 to N cells, for N
of 5, 6 and 7. Beside it, for N = 6, the same classes are checked the way a
teacher could before --prove: --make-cases from the model on the 52,608
representative worlds, then --test of the program on those cases. Prints
the median wall-clock time of each over the runs, and the ratio.

  bench/prove.py --dodar build/dodar [--runs 3]
"""
import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "prove"))
from prove_test import classes  # noqa: E402

SORT = str(REPO / "examples" / "bubble_sort.kog")


def timed(command, runs, stdin=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, input=stdin, capture_output=True, text=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    dodar = str(Path(args.dodar).resolve())
    print("| what | seconds |")
    print("|---|---:|")
    for cells in (5, 6, 7):
        seconds = timed([dodar, f"--prove={cells}", f"--model={SORT}", SORT], args.runs)
        print(f"| --prove={cells}, bubble sort against itself | {seconds:.2f} |")
        if cells == 6:
            proof = seconds
    worlds = classes(6)
    stdin = f"{len(worlds)}\n" + "".join(f"{len(w)} {' '.join(map(str, w))}\n" for w in worlds)
    with tempfile.TemporaryDirectory() as work:
        cases = Path(work) / "cases.txt"

        def make_and_test():
            made = subprocess.run([dodar, "--make-cases", SORT], input=stdin, capture_output=True,
                                  text=True)
            cases.write_text(made.stdout)
            subprocess.run([dodar, "--test", str(cases), SORT], capture_output=True)

        times = []
        for _ in range(args.runs):
            start = time.perf_counter()
            make_and_test()
            times.append(time.perf_counter() - start)
        other = statistics.median(times)
    print(f"| --make-cases and --test on the {len(worlds)} classes of 1 to 6 cells | {other:.2f} |")
    print(f"\n--make-cases and --test / --prove=6: {other / proof:.1f}")


if __name__ == "__main__":
    main()
