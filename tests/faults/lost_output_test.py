#!/usr/bin/env python3
"""dodar's own output lost on a full disk is no success, and --make-cases
reads no more of standard input than its worlds need.

    lost_output_test.py --dodar build/dodar

Each command of the table writes its output to /dev/full, where every write
fails as on a full disk: it must end with status 1 and the line
"Output error: standard output could not be written" on standard error,
whatever its status would have been. Then --make-cases is given an endless
standard input (`yes 1`): it must make its one case and end, not read until
memory runs out. Linux only (elsewhere the test is skipped with status 77).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
LOST = b"Output error: standard output could not be written\n"
PROGRAM = "state main { return true; }\n"
CASES = "case: one rock\nworld: 1 7\nfinal: 7\n"

# (what is checked, dodar's arguments, standard input)
COMMANDS = [
    ("the version", ["--version"], ""),
    ("the usage asked for", ["--help"], ""),
    ("the usage of a refused command line", ["--no-such-option"], ""),
    ("a check of a class that passes", ["--test", "cases.txt", "stay.kog"], ""),
    ("the same as JSON", ["--test", "cases.txt", "--format=json", "stay.kog"], ""),
    ("the same as JUnit", ["--test", "cases.txt", "--format=junit", "stay.kog"], ""),
    ("a case's world", ["--test", "cases.txt", "--world", "one rock"], ""),
    ("cases made from a model", ["--make-cases", "stay.kog"], "1\n1 7\n"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    if not sys.platform.startswith("linux") or not os.path.exists("/dev/full"):
        print("skipped: needs Linux's /dev/full")
        return SKIPPED
    work = Path(tempfile.mkdtemp(prefix="dodar-lost-output-"))
    failures = []
    try:
        (work / "stay.kog").write_text(PROGRAM)
        (work / "cases.txt").write_text(CASES)
        for what, arguments, given in COMMANDS:
            with open("/dev/full", "wb") as full:
                result = subprocess.run([dodar, *arguments], cwd=work, input=given.encode(),
                                        stdout=full, stderr=subprocess.PIPE, timeout=120)
            if result.returncode != 1 or not result.stderr.endswith(LOST):
                failures.append(f"{what}: status {result.returncode}, stderr {result.stderr!r}")

        endless = subprocess.Popen(["yes", "1"], stdout=subprocess.PIPE)
        try:
            result = subprocess.run([dodar, "--make-cases", "stay.kog"], cwd=work,
                                    stdin=endless.stdout, capture_output=True, timeout=120)
            if result.returncode != 0 or result.stdout.count(b"\ncase: ") != 1:
                failures.append(f"endless input: status {result.returncode}, "
                                f"stdout {result.stdout!r}, stderr {result.stderr!r}")
        except subprocess.TimeoutExpired:
            failures.append("endless input: --make-cases read on and on")
        finally:
            endless.kill()
            endless.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(f"FAIL {failure}")
    total = len(COMMANDS) + 1
    print("lost output: " + ("failed" if failures else f"{total} cases passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
