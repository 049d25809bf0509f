#!/usr/bin/env python3
"""Times the robot simulator against the simulator of an earlier commit, side by side.

Two workloads: examples/bubble_sort.kog on 6,000 reversed rocks, and a sweep
right along a row of 10,000,000 rocks and back. dodar writes each program's
C file (a `gcc` that keeps the file stands first on the search path); the
text after the prelude is compiled twice with the real gcc and dodar's
options, once behind today's runtime prelude and once behind the prelude
of the earlier commit, and a third time behind the prelude of f8a7cd6 with
a call counter, which gives the number of calls. The two simulators then run
in turn, several times each, and the table shows the median time, calls per
second, the ratio of the times and the peak resident memory, with the
strip's size for comparison.

  bench/robot_speed.py --dodar build/dodar [--before f8a7cd6] [--runs 5]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import runtime_prelude

REPO = Path(__file__).resolve().parents[1]
GCC_OPTIONS = ["-Wall", "-pedantic", "-ansi", "-O2"]

SWEEP = """// Walk right to the empty cell after the row, then left to the empty
// cell before it: every cell is picked up and put back on the way.
state main {
    call to_right_end;
    call to_left_end;
    return true;
}

state to_right_end {
    call move_right;
    call pick_up_left;
    call if_empty_left;
    then { return true; }
    call put_down_left;
}

state to_left_end {
    call move_left;
    call pick_up_left;
    call if_empty_left;
    then { return true; }
    call put_down_left;
}
"""

# Appended to the prelude of COUNTING_COMMIT for the counting build: every
# call statement adds one, and the total goes to standard error at the end.
COUNTING_COMMIT = "f8a7cd6"
COUNTER = """
unsigned long bench_calls;
#undef ZEVAREV_CALL
#define ZEVAREV_CALL(name) (bench_calls++, last_result = (name()))
static void bench_report(void) { fprintf(stderr, "calls %lu\\n", bench_calls); }
__attribute__((constructor)) static void bench_start(void) { atexit(bench_report); }
"""


def generated_c(dodar, source, work):
    """The C text that dodar writes for `source`, kept by a stand-in gcc."""
    fake = work / "fake-gcc"
    fake.mkdir(exist_ok=True)
    (fake / "gcc").write_text('#!/bin/sh\ncp "$1" "$KEEP_C"\n')
    (fake / "gcc").chmod(0o755)
    kept = work / (source.stem + ".kept.c")
    env = dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}", KEEP_C=str(kept))
    subprocess.run([str(dodar), str(source), "-o", str(work / source.stem)], cwd=work, env=env,
                   check=True)
    return kept.read_text()


def compile_c(text, path, options):
    path.with_suffix(".c").write_text(text)
    subprocess.run(["gcc", str(path.with_suffix(".c")), "-o", str(path), *options], check=True)


def measure(command, stdin_path, work):
    """Wall seconds and peak resident bytes of one run of `command` (an
    executable, or a list of arguments). /usr/bin/time reports the peak of
    the command alone, not of this script that starts it."""
    argv = [str(word) for word in command] if isinstance(command, list) else [str(command)]
    with open(stdin_path, "rb") as stdin, open(work / "out.txt", "wb") as out, \
            open(work / "err.txt", "wb") as err:
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdin=stdin,
                                stdout=out, stderr=err, cwd=work).returncode
        elapsed = time.perf_counter() - start
    lines = (work / "err.txt").read_text().splitlines()
    if status != 0:
        raise SystemExit(f"{argv} failed: {lines[:3]}")
    return elapsed, int(lines[-1]) * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--before", default="f8a7cd6", help="commit of the earlier prelude")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    prelude_now = runtime_prelude.prelude_now()
    prelude_before = runtime_prelude.prelude_of(args.before)
    prelude_counting = runtime_prelude.prelude_of(COUNTING_COMMIT)
    with tempfile.TemporaryDirectory(prefix="robot-speed-") as folder:
        work = Path(folder)
        (work / "sweep.kog").write_text(SWEEP)
        rows = [("bubble sort, 6,000 reversed rocks", REPO / "examples" / "bubble_sort.kog",
                 6000, lambda: " ".join(str(6000 - i) for i in range(6000))),
                ("sweep there and back, 10,000,000 rocks", work / "sweep.kog",
                 10_000_000, lambda: " ".join(["1"] * 10_000_000))]
        print(f"Simulator now against commit {args.before}, median of {args.runs} runs each, in turn")
        print()
        print("| workload | calls | before s | now s | now / before | calls/s before | calls/s now "
              "| peak MiB before | peak MiB now | strip MiB |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for title, source, cells, world in rows:
            text = generated_c(args.dodar.resolve(), source, work)
            if not text.startswith(prelude_now):
                raise SystemExit("the C text does not begin with the runtime's prelude: rebuild dodar")
            program = text[len(prelude_now):]
            stem = work / source.stem
            compile_c(prelude_now + program, stem.with_name(stem.name + "-now"), GCC_OPTIONS)
            compile_c(prelude_before + program, stem.with_name(stem.name + "-before"), GCC_OPTIONS)
            compile_c(prelude_counting + COUNTER + program, stem.with_name(stem.name + "-count"),
                      ["-O2"])
            stdin_path = work / (source.stem + ".stdin")
            stdin_path.write_text(f"1 {cells} {world()}\n")
            measure(stem.with_name(stem.name + "-count"), stdin_path, work)
            calls = int((work / "err.txt").read_text().split()[1])  # "calls N", then the peak
            times = {"before": [], "now": []}
            peaks = {"before": [], "now": []}
            for _ in range(args.runs):
                for which in ("before", "now"):
                    elapsed, peak = measure(stem.with_name(f"{stem.name}-{which}"), stdin_path, work)
                    times[which].append(elapsed)
                    peaks[which].append(peak)
            before = statistics.median(times["before"])
            now = statistics.median(times["now"])
            strip = (1000 + 3 * cells) * 4
            print(f"| {title} | {calls:,} | {before:.3f} | {now:.3f} | {now / before:.2f} "
                  f"| {calls / before:,.0f} | {calls / now:,.0f} "
                  f"| {max(peaks['before']) / 2**20:.1f} | {max(peaks['now']) / 2**20:.1f} "
                  f"| {strip / 2**20:.1f} |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
