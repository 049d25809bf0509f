#!/usr/bin/env python3
"""Times gcc on the C files that dodar writes, beside an earlier prelude and beside -O0.

Five programs: one state of 1,000 and of 4,000 alternating calls, 1,000
states chained by calls, then statements nested 500 deep, and
examples/hello.kog. dodar writes each program's C file (a `gcc` that keeps
the file stands first on the search path); the text after the prelude is
then compiled by the real gcc with dodar's options three ways, in turn:
behind today's runtime prelude, behind the prelude of an earlier commit,
and behind today's prelude at -O0 instead of -O2. Each row shows the median
time and the peak resident memory of gcc (its driver, compiler and
assembler, as /usr/bin/time sees the largest of them), and the ratios that
the goals are stated in.

  bench/gcc_time.py --dodar build/dodar [--before f8a7cd6] [--runs 3]
"""
import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import runtime_prelude
from robot_speed import GCC_OPTIONS, REPO, generated_c

# dodar's options at -O0 instead of -O2, for the cost of the same C file unoptimised.
GCC_OPTIONS_O0 = [option if option != "-O2" else "-O0" for option in GCC_OPTIONS]


def one_state(calls):
    steps = "".join("    call move_right;\n" if i % 2 == 0 else "    call move_left;\n"
                    for i in range(calls))
    return "state main {\n" + steps + "    return true;\n}\n"


def chained(states):
    text = "state main {\n    call s1;\n    return true;\n}\n"
    for i in range(1, states + 1):
        onward = f"    call s{i + 1};\n" if i < states else ""
        text += f"\nstate s{i} {{\n    call move_right;\n{onward}    return true;\n}}\n"
    return text


def nested(levels):
    return ("state main {\n    call pick_up_left;\n"
            + "".join("    " * (d + 1) + "call move_right; then {\n" for d in range(levels))
            + "    " * (levels + 1) + "call put_down_left;\n"
            + "".join("    " * (d + 1) + "}\n" for d in reversed(range(levels)))
            + "    return true;\n}\n")


ROWS = [
    ("one state, 1,000 calls", "calls1000", lambda: one_state(1000)),
    ("one state, 4,000 calls", "calls4000", lambda: one_state(4000)),
    ("1,000 chained states", "chain1000", lambda: chained(1000)),
    ("500 nested levels", "nested500", lambda: nested(500)),
    ("hello", "hello", lambda: (REPO / "examples" / "hello.kog").read_text()),
]


def time_gcc(c_file, options, work):
    """Wall seconds and peak resident bytes of one gcc run."""
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "gcc", str(c_file), "-o",
                             str(work / "simulator"), *options],
                            capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit(f"gcc failed on {c_file.name}:\n{result.stderr[:2000]}")
    return elapsed, int(result.stderr.splitlines()[-1]) * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--before", default="f8a7cd6", help="commit of the earlier prelude")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", help="time the rows whose file stem contains this only")
    args = parser.parse_args()

    prelude_now = runtime_prelude.prelude_now()
    prelude_before = runtime_prelude.prelude_of(args.before)
    print(f"gcc {' '.join(GCC_OPTIONS)}: this prelude against commit {args.before} and against "
          f"-O0, median of {args.runs} runs each, in turn")
    print()
    print("| program | before s | now s | now / before | -O0 s | now / -O0 "
          "| before MiB | now MiB | now / before |")
    print("|---|---|---|---|---|---|---|---|---|")
    medians = {}
    with tempfile.TemporaryDirectory(prefix="gcc-time-") as folder:
        work = Path(folder)
        for title, stem, source in ROWS:
            if args.only and args.only not in stem:
                continue
            kog = work / f"{stem}.kog"
            kog.write_text(source())
            text = generated_c(args.dodar.resolve(), kog, work)
            if not text.startswith(prelude_now):
                raise SystemExit("the C text does not begin with the runtime's prelude: rebuild dodar")
            program = text[len(prelude_now):]
            builds = {"before": (prelude_before, GCC_OPTIONS), "now": (prelude_now, GCC_OPTIONS),
                      "O0": (prelude_now, GCC_OPTIONS_O0)}
            for which, (prelude, _) in builds.items():
                (work / f"{stem}-{which}.c").write_text(prelude + program)
            times = {which: [] for which in builds}
            peaks = {which: [] for which in builds}
            for _ in range(args.runs):
                for which, (_, options) in builds.items():
                    elapsed, peak = time_gcc(work / f"{stem}-{which}.c", options, work)
                    times[which].append(elapsed)
                    peaks[which].append(peak)
            t = {which: statistics.median(times[which]) for which in builds}
            m = {which: max(peaks[which]) / 2**20 for which in builds}
            medians[stem] = t["now"]
            print(f"| {title} | {t['before']:.2f} | {t['now']:.2f} | {t['now'] / t['before']:.2f} "
                  f"| {t['O0']:.2f} | {t['now'] / t['O0']:.2f} "
                  f"| {m['before']:.0f} | {m['now']:.0f} | {m['now'] / m['before']:.2f} |")
            sys.stdout.flush()
    if "calls1000" in medians and "calls4000" in medians:
        print()
        print(f"4,000 calls against 1,000 calls, this prelude: "
              f"{medians['calls4000'] / medians['calls1000']:.2f} x")


if __name__ == "__main__":
    main()
