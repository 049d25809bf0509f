#!/usr/bin/env python3
"""The replay commands of a check, copied and run as a teacher would.

    replay_test.py --dodar build/dodar

dodar is started from a folder of its own by a relative path, as after the
quick start (`tools/dodar`), on a class whose programs fail some cases; one
program's name holds a space and a quote. Every "trace:" command of the
text report must name that same dodar, run as it stands in a POSIX shell,
and write one trace file per program and case, each the step trace of that
case's world (its "run 1 size N world ..." line); a case named by a number
that another case takes is named by its name. POSIX only (status 77
elsewhere).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
STAY = "state main { return true; }\n"
CASES = """case: two rocks
world: 2 7 4
final: - 7 4

case: 1
world: 1 5
final: - 5

case: empty
world: 1 0
final: -
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    if os.name != "posix":
        print("skipped: the commands shown here are a POSIX shell's")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory(prefix="dodar-replay-") as folder:
        work = Path(folder)
        (work / "tools").mkdir()
        os.symlink(dodar, work / "tools" / "dodar")
        programs = ["stay.kog", "it's mine.kog"]
        for name in programs:
            (work / name).write_text(STAY)
        (work / "cases.txt").write_text(CASES)
        report = subprocess.run(["tools/dodar", "--test", "cases.txt", *programs], cwd=work,
                                capture_output=True, text=True)
        commands = re.findall(r"^ +trace: (.*)$", report.stdout, re.M)
        # Each program fails the first two cases.
        if len(commands) != 4:
            failures.append(f"{len(commands)} trace commands, not 4, in:\n{report.stdout}")
        if "writes in the playground page (" not in report.stdout:
            failures.append("the report does not say what opens a trace")
        written = set()
        for command in commands:
            if not command.startswith("tools/dodar --test ") or "| tools/dodar --run" not in command:
                failures.append(f"the command does not name the dodar that ran: {command}")
            before = set(work.glob("*.trace"))
            run = subprocess.run(["sh", "-c", command], cwd=work, capture_output=True, text=True)
            new = set(work.glob("*.trace")) - before
            if run.returncode != 0 or len(new) != 1:
                failures.append(f"{command}: status {run.returncode}, new traces {sorted(new)}, "
                                f"{run.stderr!r}")
                continue
            trace = new.pop()
            written.add(trace.name)
            lines = trace.read_text().splitlines()
            world = "run 1 size 2 world 7 4" if "two rocks" in command else "run 1 size 1 world 5"
            if lines[:2] != ["zevarev-trace 2", world]:
                failures.append(f"{trace.name} is not the trace of \"{world}\": {lines[:2]}")
        expected = {"stay.1.trace", "stay.2.trace", "it's mine.1.trace", "it's mine.2.trace"}
        if written != expected:
            failures.append(f"the traces written are {sorted(written)}, not {sorted(expected)}")
        # The case named "1" is the second: the first is named by its name.
        if commands and "--world 'two rocks'" not in commands[0]:
            failures.append(f"the first case is not named by its name: {commands[0]}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("every trace command runs, each writing its own trace")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
