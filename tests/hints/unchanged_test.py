#!/usr/bin/env python3
"""The hints never change a message: every case of tests/cases/hints is run
with and without --hints, and what --hints prints, its hint blocks taken
out, must be exactly what dodar prints without them. Every case must also
have a hint.

    unchanged_test.py --dodar build/dodar
"""
import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from golden import runner  # noqa: E402


SOURCE_LINE = re.compile(r"^  \d+ \| ")
CARET_LINE = re.compile(r"^  +\| ")


def without_hints(text):
    """The text without its hint blocks: after a diagnostic, the source
    line, the caret line, the hint and a blank line; after a run-time
    error, the hint line."""
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        if (SOURCE_LINE.match(lines[i]) and i + 3 < len(lines) and CARET_LINE.match(lines[i + 1])
                and lines[i + 2].startswith("  hint: ") and lines[i + 3] == ""):
            i += 4
        elif lines[i].startswith("  hint: "):
            i += 1
        else:
            out.append(lines[i])
            i += 1
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    args = parser.parse_args()
    dodar = str(Path(args.dodar).resolve())
    failed = 0
    count = 0
    with tempfile.TemporaryDirectory(prefix="dodar-hints-") as folder:
        for case in runner.cases_in_group(HERE.parent / "cases" / "hints"):
            count += 1
            arguments = case.inputs["args"].splitlines()
            name = arguments[-1]
            (Path(folder) / name).write_bytes(case.inputs["source"].encode("latin-1"))
            stdin = case.inputs.get("stdin", "").encode("latin-1")
            runs = [subprocess.run([dodar] + [a for a in arguments if a != "--hints" or hinted],
                                   input=stdin, capture_output=True, cwd=folder)
                    for hinted in (True, False)]
            hinted, plain = (r.stderr.decode("utf-8") for r in runs)
            if "  hint: " not in hinted:
                print(f"FAIL {case.label}: no hint")
                failed += 1
            elif without_hints(hinted) != plain or runs[0].stdout != runs[1].stdout or \
                    runs[0].returncode != runs[1].returncode:
                print(f"FAIL {case.label}: --hints changed the report\n{hinted}\n---\n{plain}")
                failed += 1
    print(f"hints: {count - failed} passed, {failed} failed")
    return 1 if failed or count < 20 else 0


if __name__ == "__main__":
    sys.exit(main())
