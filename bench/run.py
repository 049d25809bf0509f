#!/usr/bin/env python3
"""Times dodar's own work against `wc -w` on the same files, side by side.

Generates sources of 1, 10 and 100 MB (see generate.py), then runs, in one
session and several times each, `wc -w` and dodar on every file, and prints a
Markdown table of medians: time, ratio to `wc -w` on the same file, MB/s and
peak resident memory as a multiple of the file size. The tests' stand-in gcc
(tests/golden/fake_gcc.sh), told to compile nothing, stands first on the
search path, so that only dodar's own work is timed.

Sources come in two shapes (generate.py): realistic states of indented lines,
and dense code of short statements, several to a line.

  bench/run.py --dodar build/dodar [--sizes 1,10,100] [--runs 5]
               [--shapes realistic,dense] [--simulator] [--nesting]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests"))

from golden import fake_gcc  # noqa: E402


def measure(argv, cwd, env, stdin_path=None):
    """Wall time in seconds and peak resident memory in bytes of one run."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.perf_counter()
    # The outputs go to files in the work folder, never to a device.
    with open(Path(cwd) / "out.txt", "wb") as out, open(Path(cwd) / "err.txt", "wb") as err:
        child = subprocess.Popen(argv, cwd=cwd, env=env, stdin=stdin, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    return elapsed, usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status)


def median_run(argv, cwd, env, runs, stdin_path=None):
    times, peaks, codes = [], [], set()
    for _ in range(runs):
        elapsed, peak, code = measure(argv, cwd, env, stdin_path)
        times.append(elapsed)
        peaks.append(peak)
        codes.add(code)
    return statistics.median(times), max(peaks), codes


def generate(args, out, *after):
    subprocess.run([sys.executable, str(HERE / "generate.py"), *map(str, args), str(out), *after],
                   check=True)


def nested_mb(size):
    return f"{size / 1e6:.3f}"


def shape_label(shape):
    return "" if shape == "realistic" else f" ({shape})"


def print_targets(measured, shapes):
    """The targets that the rows measured, each with its limit and verdict."""
    checks = []
    sizes = sorted({key[1] for key in measured if isinstance(key, tuple)})
    for shape in shapes if sizes else []:
        big = sizes[-1]
        tag = shape_label(shape)
        if ("nomain", big, shape) in measured:
            checks.append((f"parse and check, {big:g} MB{tag}, × wc -w",
                           measured["nomain", big, shape][2], 1.0))
        if ("valid", big, shape) in measured:
            size, _, ratio, peak = measured["valid", big, shape]
            checks.append((f"all but gcc, {big:g} MB{tag}, × wc -w", ratio, 2.0))
            checks.append((f"peak memory, all but gcc, {big:g} MB{tag}, × source size",
                           peak / size, 1.6))
        small = [s for s in sizes if s < big]
        if small and ("nomain", small[-1], shape) in measured and ("nomain", big, shape) in measured:
            def per_mb(size_mb):
                size, elapsed, _, _ = measured["nomain", size_mb, shape]
                return elapsed / size
            checks.append((f"time per MB at {big:g} MB / at {small[-1]:g} MB{tag}",
                           per_mb(big) / per_mb(small[-1]), 1.25))
    if "nested" in measured and "flat" in measured:
        checks.append(("1,000,000 nested then statements / flat, parse and check",
                       measured["nested"][1] / measured["flat"][1], 1.15))
    if "simulator" in measured:
        checks.append(("simulator, 10,000,000 cells, × wc -w", measured["simulator"][2], 3.0))
    if not checks:
        return
    print()
    print("| target | measured | limit | met |")
    print("|---|---:|---:|---|")
    for label, value, limit in checks:
        print(f"| {label} | {value:.2f} | {limit:.2f} | {'yes' if value <= limit else 'no'} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shapes", default="realistic,dense",
                        help="shapes of the generated sources (see generate.py)")
    parser.add_argument("--simulator", action="store_true", help="also time a compiled simulator")
    parser.add_argument("--nesting", action="store_true",
                        help="also compare a million nested then statements with a flat source")
    options = parser.parse_args()
    dodar = str(Path(options.dodar).resolve())

    work = Path(tempfile.mkdtemp(prefix="dodar-bench-"))
    try:
        (work / "record").mkdir()
        path, variables = fake_gcc.install(work, "record", 0, b"", os.environ["PATH"], None)
        env = dict(os.environ, PATH=path, LC_ALL="C", **variables)

        rows = []
        measured = {}  # key -> (size in bytes, median time, ratio to wc -w, peak memory)

        def row(label, path, argv, expected_codes, stdin_path=None, key=None):
            size = path.stat().st_size
            wc = median_run(["wc", "-w", str(path)], work, env, options.runs)[0]
            elapsed, peak, codes = median_run(argv, work, env, options.runs, stdin_path)
            if not codes <= expected_codes:
                raise SystemExit(f"{label}: exit status {sorted(codes)}, see {work}/err.txt")
            rows.append((label, size / 1e6, elapsed, elapsed / wc, size / 1e6 / elapsed,
                         peak / 1e6, peak / size))
            if key:
                measured[key] = (size, elapsed, elapsed / wc, peak)

        shapes = options.shapes.split(",")
        for shape in shapes:
            for size in [float(s) for s in options.sizes.split(",")]:
                for kind, codes, what in [("nomain", {1}, "parse and check"),
                                          ("valid", {0}, "all but gcc"),
                                          ("error", {1}, "parse and check, error at the end")]:
                    source = work / f"{kind}{size:g}.kog"
                    generate(["source", size, kind], source, shape)
                    row(f"{what}, {size:g} MB{shape_label(shape)}", source, [dodar, source.name],
                        codes, key=(kind, size, shape))
                    source.unlink()

        if options.nesting:
            # A million nested then statements against a flat source of the
            # same size (31 bytes a level), both stopping after the checker.
            nested = work / "nested.kog"
            generate(["source", 31, "nested"], nested)
            row("1,000,000 nested then statements, parse and check", nested,
                [dodar, nested.name], {1}, key="nested")
            nested.unlink()
            flat = work / "flat.kog"
            generate(["source", nested_mb(measured["nested"][0]), "nomain"], flat)
            row("flat source of the same size, parse and check", flat, [dodar, flat.name], {1},
                key="flat")
            flat.unlink()

        if options.simulator:
            program = work / "echo.kog"
            program.write_text("state main { return true; }\n")
            real_env = dict(os.environ, LC_ALL="C")
            subprocess.run([dodar, "-o", str(work / "echo"), str(program)], cwd=work, env=real_env,
                           check=True)
            world = work / "world.txt"
            generate(["world", 10_000_000], world)
            row("simulator, read and print 10,000,000 cells", world, [str(work / "echo")], {0},
                stdin_path=world, key="simulator")

        print("| case | size (MB) | median time (s) | × wc -w | MB/s | peak RSS (MB) | RSS / size |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for label, mb, elapsed, ratio, rate, peak, peak_ratio in rows:
            print(f"| {label} | {mb:.1f} | {elapsed:.3f} | {ratio:.2f} | {rate:.0f} | {peak:.0f} | {peak_ratio:.2f} |")
        print_targets(measured, shapes)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
