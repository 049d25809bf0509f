#!/usr/bin/env python3
"""A check of a class on a cases file of very many cases: time and memory.

Makes a cases file of N small cases (worlds of 2 to 6 cells, each expected
to end as it began) and checks three programs on it with dodar --test: one
that passes some cases, a bubble sort, and one that walks off the strip.
Each row shows the report's format, its wall-clock time and the largest
resident memory of dodar or any of its workers. The memory must not grow
with the number of programs or with the results: only the cases file's
text and a byte a case for each program's verdict stay in memory.

  bench/many_cases.py --dodar build/dodar [--cases 1000000]
"""
import argparse
import random
import resource
import subprocess
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
PROGRAMS = ["examples/hello.kog", "examples/bubble_sort.kog", "examples/fall_off.kog"]


def cases_file(path, count):
    rng = random.Random(1)
    with open(path, "w") as out:
        for i in range(count):
            world = [rng.choice([0, 0, 1, 2, 3]) for _ in range(rng.randint(2, 6))]
            final = " ".join(str(cell) if cell else "-" for cell in world)
            out.write(f"case: c{i}\nworld: {len(world)} {' '.join(map(str, world))}\n"
                      f"final: {final}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--cases", type=int, default=1_000_000)
    args = parser.parse_args()
    dodar = str(Path(args.dodar).resolve())
    with tempfile.TemporaryDirectory() as work:
        cases = Path(work) / "many.cases"
        cases_file(cases, args.cases)
        size = cases.stat().st_size
        print(f"{args.cases} cases, {size / 1e6:.1f} MB; programs: {' '.join(PROGRAMS)}")
        print("| format | seconds | largest memory (MB) |")
        print("|---|---:|---:|")
        for form in ["text", "json", "junit"]:
            # Each run in a fresh process of its own, so that the largest
            # memory of its children is this run's alone.
            measure = (
                "import resource, subprocess, sys, time\n"
                "start = time.monotonic()\n"
                "with open(sys.argv[-1], 'wb') as out:\n"
                "    subprocess.run(sys.argv[1:-1], stdout=out, cwd=%r)\n"
                "print(time.monotonic() - start,"
                " resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n" % str(REPO))
            command = [dodar, "--test", str(cases), *PROGRAMS, "--format", form]
            result = subprocess.run(["python3", "-c", measure, *command, str(Path(work) / "report")],
                                    capture_output=True, text=True, check=True)
            seconds, kilobytes = result.stdout.split()
            print(f"| {form} | {float(seconds):.2f} | {int(kilobytes) / 1024:.0f} |")


if __name__ == "__main__":
    main()
