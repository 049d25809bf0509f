#!/usr/bin/env python3
"""The class report page: its time and size for a class, beside the text report.

The thirty random programs and ten worlds of class_check.py (whose cases
examples/shift_right.kog makes), each program padded with comment lines to
about `--program-bytes` (a student's program with its comments; each
failure's link holds it), are checked with `dodar --test --format=html` and
with the text report, several times each. The table shows the median
wall-clock time, the size of the report and the number of playground
links; the target is under a second and under 2 MB.

  bench/class_report.py --dodar build/dodar [--runs 5] [--seed 1] [--program-bytes 1500]
"""
import argparse
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import class_check  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--program-bytes", type=int, default=1500)
    args = parser.parse_args()
    dodar = str(args.dodar.resolve())
    with tempfile.TemporaryDirectory(prefix="dodar-class-report-") as folder:
        work = Path(folder)
        model, worlds = class_check.make_class(work, args.seed)
        made = subprocess.run([dodar, "--make-cases", str(model)], input=worlds.encode(),
                              capture_output=True, check=True)
        (work / "cases.txt").write_bytes(made.stdout)
        programs = sorted((work / "programs").iterdir())
        for program in programs:
            text = program.read_text()
            line = "// " + "a student explains what the state does " * 2 + "\n"
            program.write_text(line * max(0, (args.program_bytes - len(text)) // len(line)) + text)
        files = [str(p.relative_to(work)) for p in programs]
        rows = []
        for name, extra in (("text", []), ("html", ["--format=html", "--playground=https://example.org/p.html"])):
            argv = [dodar, "--test", "cases.txt", *extra, *files]
            times = []
            for _ in range(args.runs):
                start = time.perf_counter()
                done = subprocess.run(argv, cwd=work, capture_output=True)
                times.append(time.perf_counter() - start)
            links = len(re.findall(rb'class="open"', done.stdout))
            rows.append((name, statistics.median(times), len(done.stdout), links))
        print(f"{len(files)} programs x {class_check.WORLDS} cases, programs of about "
              f"{args.program_bytes} bytes, median of {args.runs} runs")
        print("| report | seconds | bytes | playground links |")
        print("|---|---|---|---|")
        for name, seconds, size, links in rows:
            print(f"| {name} | {seconds:.3f} | {size:,} | {links} |")
        html_seconds, html_size = rows[1][1], rows[1][2]
        print(f"target: under 1 s and under 2 MB: {html_seconds:.3f} s, {html_size / 1e6:.2f} MB: "
              + ("met" if html_seconds < 1 and html_size < 2e6 else "MISSED"))


if __name__ == "__main__":
    main()
