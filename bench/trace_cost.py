#!/usr/bin/env python3
"""The cost of the step trace: the simulator with ZEVAREV_TRACE unset against
the runtime of an earlier commit, and with the trace on.

The bubble sort of examples/ is compiled twice from the same generated C
text: once with the runtime of this tree (what dodar writes) and once with
the runtime of BASE put in its place.
Both sort the same world of random rocks; the runs alternate, so that a
noisy machine slows both alike, and the medians are compared. Then the
traced run is timed once and the size of its trace reported.

  bench/trace_cost.py --dodar build/dodar [--base f8a7cd6] [--cells 3000] [--runs 11]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
from pathlib import Path

import runtime_prelude

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
GCC_OPTIONS = ["-Wall", "-pedantic", "-ansi", "-O2"]

# A gcc that keeps the C file dodar hands it, for the script to compile.
KEEPING_GCC = '#!/bin/sh\ncp "$1" "$(dirname "$0")/kept.c"\n'


def generated_c(dodar, source, work):
    bin_dir = work / "bin"
    bin_dir.mkdir()
    (bin_dir / "gcc").write_text(KEEPING_GCC)
    (bin_dir / "gcc").chmod(0o755)
    env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}")
    subprocess.run([dodar, "-o", str(work / "unused"), str(source)], cwd=work, env=env, check=True)
    return (bin_dir / "kept.c").read_text()


def timed(executable, world, work, env):
    """The processor time (user and system) of one run: on a shared machine
    it varies far less than the wall time."""
    with open(world, "rb") as stdin, open(work / "out.txt", "wb") as out, \
            open(work / "err.txt", "wb") as err:
        child = subprocess.Popen([str(executable)], stdin=stdin, stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        raise SystemExit(f"{executable} failed with status {status}")
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--base", default="f8a7cd6", help="commit whose runtime is compared")
    parser.add_argument("--cells", type=int, default=3000, help="rocks in the world to sort")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--skip-traced", action="store_true",
                        help="leave out the traced run (its trace takes 36 bytes a step)")
    options = parser.parse_args()

    prelude = runtime_prelude.prelude_now()
    base_prelude = runtime_prelude.prelude_of(options.base)
    work = Path(tempfile.mkdtemp(prefix="dodar-trace-cost-"))
    try:
        c_text = generated_c(str(Path(options.dodar).resolve()), REPO / "examples" / "bubble_sort.kog",
                             work)
        if not c_text.startswith(prelude):
            raise SystemExit("dodar was built from another runtime than the one in runtime/")
        program = c_text[len(prelude):]
        executables = {}
        for label, runtime in [("base", base_prelude), ("now", prelude)]:
            (work / f"{label}.c").write_text(runtime + program)
            subprocess.run(["gcc", f"{label}.c", "-o", label, *GCC_OPTIONS], cwd=work, check=True)
            executables[label] = work / label

        rng = random.Random(17)
        world = work / "world.txt"
        cells = [str(rng.randint(1, 999)) for _ in range(options.cells)]
        world.write_text(f"1\n{options.cells}\n{' '.join(cells)}\n")

        untraced = {key: value for key, value in os.environ.items() if key != "ZEVAREV_TRACE"}
        times = {"base": [], "now": []}
        for _ in range(options.runs):
            for label in times:
                times[label].append(timed(executables[label], world, work, untraced))
        print(f"bubble sort of {options.cells} rocks, processor time of {options.runs} runs each"
              " (fastest, median)")
        base_best, now_best = min(times["base"]), min(times["now"])
        base, now = statistics.median(times["base"]), statistics.median(times["now"])
        print(f"  runtime of {options.base}:          {base_best:.3f} s, {base:.3f} s")
        print(f"  this runtime, ZEVAREV_TRACE unset: {now_best:.3f} s, {now:.3f} s "
              f"({(now_best / base_best - 1) * 100:+.1f} %, {(now / base - 1) * 100:+.1f} %)")

        if options.skip_traced:
            return
        traced = timed(executables["now"], world, work, dict(untraced, ZEVAREV_TRACE="1"))
        trace = work / "err.txt"
        steps = sum(1 for line in trace.open("rb") if line[:1].isdigit())
        print(f"  this runtime, ZEVAREV_TRACE=1:     {traced:.3f} s, {steps:,} steps, "
              f"trace of {trace.stat().st_size / 1e6:.1f} MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
