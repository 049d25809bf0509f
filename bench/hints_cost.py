#!/usr/bin/env python3
"""The cost of hints: dodar --check with and without --hints on sources of many reports.

Three sources: a program of 1 MB with one report a line (`call x;` where no
state x is declared), one of 10,000 lines with 1,000 reports (every tenth
call a misspelt builtin), and one of 1,000 states with 1,000 calls of
misspelt state names (each compared with every state). Each row shows the
median time of --check and of --check --hints over the runs, and their
ratio, which hints must keep small: they are computed from what one check
found, never by a pass over the program per report.

  bench/hints_cost.py --dodar build/dodar [--runs 5]
"""
import argparse
import statistics
import subprocess
import tempfile
import time
from pathlib import Path


def one_report_a_line(size):
    lines = ["state main {"] + ["    call x;"] * (size // 12) + ["    return true;", "}"]
    return "\n".join(lines) + "\n"


def misspelt_builtins(lines, every):
    body = ["    call move_rigth;" if i % every == 0 else "    call move_right;"
            for i in range(lines)]
    return "state main {\n" + "\n".join(body) + "\n    return true;\n}\n"


def misspelt_states(states):
    text = "state main {\n" + "".join(f"    call walker_{i:04d}x;\n" for i in range(states))
    text += "    return true;\n}\n"
    for i in range(states):
        text += f"\nstate walker_{i:04d} {{\n    call move_right;\n    return true;\n}}\n"
    return text


ROWS = [
    ("1 MB, one report a line", lambda: one_report_a_line(1 << 20)),
    ("10,000 lines, 1,000 reports", lambda: misspelt_builtins(10_000, 10)),
    ("1,000 states, 1,000 misspelt states", lambda: misspelt_states(1_000)),
]


def median_time(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    dodar = str(args.dodar.resolve())
    print("| source | reports | --check s | --check --hints s | ratio |")
    print("|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="hints-cost-") as folder:
        for title, make in ROWS:
            source = Path(folder) / "program.kog"
            source.write_text(make())
            check = subprocess.run([dodar, "--check", str(source)], capture_output=True)
            reports = check.stderr.count(b": error:")
            plain = median_time([dodar, "--check", str(source)], args.runs)
            hinted = median_time([dodar, "--check", "--hints", str(source)], args.runs)
            print(f"| {title} | {reports:,} | {plain:.3f} | {hinted:.3f} | "
                  f"{hinted / plain:.2f} |")


if __name__ == "__main__":
    main()
