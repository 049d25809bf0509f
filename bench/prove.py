#!/usr/bin/env python3
"""--prove against the way to the same answer without it.

A student's sort (bench/programs/two_pass_sort.kog, which swaps on the way
right and again on the way back) is proved equal to the bubble sort of the
examples on every world of 1 to N cells, for N of 5, 6, 7 (and 8 with
--eight); beside it, the bubble sort against itself, where every class runs
twice as long. For N = 6, the same classes are then checked the way a
teacher could before --prove: --make-cases from the model on the 52,608
representative worlds, then --test of the student's program on those
cases. Prints the median wall-clock time of each over the runs, the peak
memory of the largest process (dodar or one of its workers), and the ratio.

  bench/prove.py --dodar build/dodar [--runs 3] [--eight]
"""
import argparse
import json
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
STUDENT = str(REPO / "bench" / "programs" / "two_pass_sort.kog")

# Runs a command in a process of its own and prints its wall-clock time and
# the peak resident memory of the largest of its descendants, in kB.
MEASURE = """
import json, resource, subprocess, sys, time
command, stdin = json.loads(sys.argv[1])
start = time.perf_counter()
with open(stdin or "/dev/null") as given:
    subprocess.run(command, stdin=given, capture_output=True)
seconds = time.perf_counter() - start
print(json.dumps([seconds, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss]))
"""


def measured(command, runs, stdin=None):
    """The median seconds and the largest peak memory (MB) over the runs;
    `stdin` names the file to read standard input from."""
    times, peaks = [], []
    for _ in range(runs):
        out = subprocess.run([sys.executable, "-c", MEASURE, json.dumps([command, stdin])],
                             capture_output=True, text=True, check=True).stdout
        seconds, kilobytes = json.loads(out)
        times.append(seconds)
        peaks.append(kilobytes / 1024)
    return statistics.median(times), max(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--eight", action="store_true", help="also N = 8 (some seconds more)")
    args = parser.parse_args()
    dodar = str(Path(args.dodar).resolve())
    print("| what | seconds | peak MB |")
    print("|---|---:|---:|")
    sizes = (5, 6, 7, 8) if args.eight else (5, 6, 7)
    for program, name in ((STUDENT, "two-pass student sort against the bubble sort"),
                          (SORT, "bubble sort against itself")):
        for cells in sizes:
            seconds, peak = measured([dodar, f"--prove={cells}", f"--model={SORT}", program],
                                     args.runs)
            print(f"| --prove={cells}, {name} | {seconds:.2f} | {peak:.1f} |")
            if cells == 6 and program == STUDENT:
                proof = seconds
    worlds = classes(6)
    stdin = f"{len(worlds)}\n" + "".join(f"{len(w)} {' '.join(map(str, w))}\n" for w in worlds)
    with tempfile.TemporaryDirectory() as work:
        cases = Path(work) / "cases.txt"
        worlds_file = Path(work) / "worlds.txt"
        worlds_file.write_text(stdin)
        made = subprocess.run([dodar, "--make-cases", SORT], input=stdin, capture_output=True,
                              text=True, check=True)
        cases.write_text(made.stdout)
        making, _ = measured([dodar, "--make-cases", SORT], args.runs, str(worlds_file))
        testing, _ = measured([dodar, "--test", str(cases), STUDENT], args.runs)
    other = making + testing
    print(f"| --make-cases from the bubble sort on the {len(worlds)} classes of 1 to 6 cells "
          f"| {making:.2f} | |")
    print(f"| --test of the student sort on those cases | {testing:.2f} | |")
    print(f"\n--make-cases and --test / --prove=6: {other / proof:.1f}")


if __name__ == "__main__":
    main()
