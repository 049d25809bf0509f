#!/usr/bin/env python3
"""dodar --run against the compiled simulator, side by side.

Two runs of a robot: examples/bubble_sort.kog on 6,000 reversed rocks, and
the sweep of robot_speed.py along a row of 10,000,000 rocks and back. Each is
timed as the simulator that dodar compiles (with the real gcc; its time not
counted) and as `dodar --run` on the same worlds, in turn, several times
each; the table shows the medians, their ratio and the peak resident
memory of each. Then `examples/hello.kog` from source to printed worlds,
compiled and run against `dodar --run`.

With `--engine build-wasm/dodar-engine.js`, the engine's run under node
(bench/engine_run.js: the run alone, node's start not counted) is timed
beside them.

  bench/run_speed.py --dodar build/dodar [--engine build-wasm/dodar-engine.js] [--runs 5]
"""
import argparse
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from robot_speed import REPO, SWEEP, measure  # noqa: E402


def in_turn(commands, stdin_path, work, runs):
    """The median time and the largest peak of each command, run in turn."""
    times = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    for _ in range(runs):
        for name, argv in commands.items():
            elapsed, peak = measure(argv, stdin_path, work)
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], peak)
    return {name: statistics.median(values) for name, values in times.items()}, peaks


def engine_time(engine, source, stdin_path, runs):
    """The seconds of the engine's first run under node and the median of
    the runs after it."""
    result = subprocess.run(["node", str(Path(__file__).resolve().parent / "engine_run.js"),
                             str(engine.resolve()), str(source), str(stdin_path), str(runs)],
                            capture_output=True, text=True, check=True)
    first, later = result.stdout.split()
    return float(first), float(later)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--engine", type=Path, help="the WebAssembly engine, timed under node")
    args = parser.parse_args()
    dodar = str(args.dodar.resolve())
    with tempfile.TemporaryDirectory(prefix="run-speed-") as folder:
        work = Path(folder)
        (work / "sweep.kog").write_text(SWEEP)
        rows = [("bubble sort, 6,000 reversed rocks", REPO / "examples" / "bubble_sort.kog",
                 "1 6000 " + " ".join(str(6000 - i) for i in range(6000))),
                ("sweep there and back, 10,000,000 rocks", work / "sweep.kog",
                 "1 10000000 " + " ".join(["1"] * 10_000_000))]
        print(f"dodar --run against the compiled simulator, median of {args.runs} runs each, "
              "in turn")
        print()
        print("| workload | compiled s | --run s | --run / compiled | compiled peak MiB "
              "| --run peak MiB |")
        print("|---|---|---|---|---|---|")
        engine_runs = []
        for title, source, world in rows:
            executable = work / source.stem
            subprocess.run([dodar, str(source), "-o", str(executable)], check=True, cwd=work)
            stdin_path = work / (source.stem + ".stdin")
            stdin_path.write_text(world + "\n")
            times, peaks = in_turn({"compiled": [str(executable)],
                                    "run": [dodar, "--run", str(source)]}, stdin_path, work,
                                   args.runs)
            print(f"| {title} | {times['compiled']:.3f} | {times['run']:.3f} "
                  f"| {times['run'] / times['compiled']:.2f} "
                  f"| {peaks['compiled'] / 2**20:.1f} | {peaks['run'] / 2**20:.1f} |")
            sys.stdout.flush()
            if args.engine:
                engine_runs.append((title, times["run"], engine_time(args.engine, source,
                                                                     stdin_path, args.runs + 1)))

        if engine_runs:
            print()
            print("| workload | --run s | engine, first run s | engine, later runs s "
                  "| first / --run | later / --run |")
            print("|---|---|---|---|---|---|")
            for title, native, (first, later) in engine_runs:
                print(f"| {title} | {native:.3f} | {first:.3f} | {later:.3f} "
                      f"| {first / native:.2f} | {later / native:.2f} |")

        hello = REPO / "examples" / "hello.kog"
        stdin_path = REPO / "examples" / "hello.stdin"
        times, _ = in_turn({
            "gcc": ["sh", "-c", f'"$0" "$1" -o hello && ./hello', dodar, str(hello)],
            "run": [dodar, "--run", str(hello)],
        }, stdin_path, work, args.runs)
        print()
        print("| hello, from source to printed worlds | compile and run s | --run s "
              "| --run / compile and run |")
        print("|---|---|---|---|")
        print(f"| examples/hello.kog | {times['gcc']:.3f} | {times['run']:.4f} "
              f"| 1/{times['gcc'] / times['run']:.0f} |")


if __name__ == "__main__":
    main()
