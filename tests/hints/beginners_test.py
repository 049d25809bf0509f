#!/usr/bin/env python3
"""Every program of the corpus of beginners' mistakes (tests/hints/beginners,
one mistake each) gets, for each of its reports, the source line, a caret
under it and a hint; a program with a world beside it (NAME.stdin) is run
too, and its run-time error gets a hint. What each hint says is pinned by the
cases of tests/cases/hints; this test keeps the promise that no report of
the corpus goes without one.

    beginners_test.py --dodar build/dodar
"""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "beginners"

REPORT = re.compile(r"^\S+\.kog:\d+:\d+: error:")
SOURCE_LINE = re.compile(r"^  (\d+) \| ")
CARET_LINE = re.compile(r"^  +\| [\t ]*\^~*$")


def report_problems(text):
    """What is wrong with the hint blocks of a check's standard error: each
    report is followed, after its message lines, by the source line, the
    caret and the hint."""
    problems = []
    lines = text.split("\n")
    reports = [i for i, line in enumerate(lines) if REPORT.match(line)]
    if not reports:
        problems.append("no report")
    for n, start in enumerate(reports):
        end = reports[n + 1] if n + 1 < len(reports) else len(lines)
        block = lines[start:end]
        at = next((i for i, line in enumerate(block) if SOURCE_LINE.match(line)), None)
        if at is None or at + 2 >= len(block):
            problems.append(f"{lines[start]}: no source line")
            continue
        if not CARET_LINE.match(block[at + 1]):
            problems.append(f"{lines[start]}: no caret under the source line")
        if not block[at + 2].startswith("  hint: ") or len(block[at + 2]) < 20:
            problems.append(f"{lines[start]}: no hint")
    return problems


def run_problems(text):
    """A run-time error's report is followed by its hint."""
    if "\nError on line " not in text and not text.startswith("Input error"):
        return ["the run ended without a run-time error"]
    return [] if "\n  hint: " in text else ["the run-time error has no hint"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    args = parser.parse_args()
    dodar = str(Path(args.dodar).resolve())
    programs = sorted(CORPUS.glob("*.kog"))
    if not programs:
        print(f"no programs in {CORPUS}", file=sys.stderr)
        return 1
    failed = 0
    work = Path(tempfile.mkdtemp(prefix="beginners_test."))
    try:
        for program in programs:
            shutil.copy(program, work / program.name)
            world = program.with_suffix(".stdin")
            if world.exists():
                with open(world, "rb") as stdin:
                    ran = subprocess.run([dodar, "--run", "--hints", program.name], cwd=work,
                                         stdin=stdin, capture_output=True, text=True)
                problems = run_problems(ran.stderr)
            else:
                checked = subprocess.run([dodar, "--check", "--hints", program.name], cwd=work,
                                         capture_output=True, text=True)
                problems = report_problems(checked.stderr)
                if checked.returncode != 1:
                    problems.append(f"exit status {checked.returncode}, not 1")
            for problem in problems:
                print(f"{program.name}: {problem}", file=sys.stderr)
            failed += bool(problems)
    finally:
        shutil.rmtree(work)
    print(f"beginners: {len(programs) - failed} of {len(programs)} programs have every hint")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
