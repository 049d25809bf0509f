#!/usr/bin/env python3
"""Times dodar on a source whose state names were chosen to collide in the state table.

colliding_names.cc finds names of eight characters that the state table's
hash before it was seeded puts into one short stretch of slots; a source of
one-line states with those names is timed against a source of the same size
with ordinary names (s0000000, s0000001, ...). Neither declares main, so
dodar stops after the checker. With `--before`, a dodar built from an
earlier commit is timed on both as well.

  bench/flood.py --dodar build/dodar [--before OLD_DODAR] [--states 200000] [--runs 3]
"""
import argparse
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def slots_for(states):
    """The state table's size for `states` names: a power of two, at most
    three quarters full."""
    slots = 1
    while slots < states * 4 // 3 + 1:
        slots *= 2
    return slots


def timed(dodar, source, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([str(dodar), str(source), "-o", str(source.with_suffix(""))],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--before", type=Path, help="a dodar of an earlier commit")
    parser.add_argument("--states", type=int, default=200000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="flood-") as folder:
        work = Path(folder)
        generator = work / "colliding_names"
        subprocess.run(["g++", "-O2", "-std=c++20", str(HERE / "colliding_names.cc"), "-o",
                        str(generator)], check=True)
        names = subprocess.run([str(generator), str(args.states), str(slots_for(args.states)),
                                "512"], capture_output=True, text=True, check=True).stdout.split()
        flood = work / "flood.kog"
        flood.write_text("".join(f"state {name} {{ return true; }}\n" for name in names))
        plain = work / "plain.kog"
        plain.write_text("".join(f"state s{i:07d} {{ return true; }}\n"
                                 for i in range(args.states)))
        print(f"{args.states:,} one-line states ({plain.stat().st_size / 1e6:.1f} MB), "
              f"median of {args.runs} runs")
        print()
        print("| dodar | ordinary names s | colliding names s | colliding / ordinary |")
        print("|---|---|---|---|")
        for title, dodar in (("this one", args.dodar), ("before", args.before)):
            if dodar is None:
                continue
            ordinary = timed(dodar.resolve(), plain, args.runs)
            colliding = timed(dodar.resolve(), flood, args.runs)
            print(f"| {title} | {ordinary:.2f} | {colliding:.2f} | {colliding / ordinary:.1f} |")


if __name__ == "__main__":
    main()
