#!/usr/bin/env python3
"""Checks that the example programs show the whole language to their readers.

Every builtin operation that the simulator prelude defines must be called by
some example, and every run-time error that it can report must be shown by
some example's expected run, so that a new operation or error without an
example fails here. The examples' outcomes themselves are golden cases
(tests/golden/run.py); this only checks what they cover.

Usage: examples_test.py [SOURCE_DIR]
"""
import glob
import os
import re
import sys

# A then/else statement without a call result is reported by the checker
# before any C is written, so no compiled program can reach this run-time
# error: the prelude keeps it as a safety net only.
UNREACHABLE = {"There is no call result for then/else statement"}


def prelude_facts(prelude):
    """The builtin names and the run-time error texts of the prelude."""
    builtins = re.findall(r"#define ZEVAREV_BUILTIN_(\w+)\(", prelude)
    errors = set(re.findall(r'\b(?:die|fail)\("([^"]*)"', prelude))
    # A macro's argument may go on after a line continuation.
    errors |= set(re.findall(r'\bvalidate_result\(\w+,[\s\\]*"([^"]*)"', prelude))
    # "The %s gripper ..." names one of the grippers.
    names = re.search(r"gripper_names\[2\]\s*=\s*\{([^}]*)\}", prelude)
    for template in re.findall(r'sprintf\(\w+,\s*"([^"]*%s[^"]*)"', prelude):
        for name in re.findall(r'"([^"]*)"', names.group(1) if names else ""):
            errors.add(template.replace("%s", name))
    return builtins, errors


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    runtime = os.path.join(source, "runtime")
    prelude = ""
    for name in sorted(os.listdir(runtime)):
        if name.endswith(".c"):
            with open(os.path.join(runtime, name)) as f:
                prelude += f.read()
    builtins, errors = prelude_facts(prelude)
    programs, runs = "", ""
    for path in sorted(glob.glob(os.path.join(source, "examples", "*.kog"))):
        with open(path) as f:
            programs += f.read()
        with open(path[:-len(".kog")] + ".expected") as f:
            runs += f.read()

    checks = [
        ("the prelude defines the 13 builtin operations", len(builtins) == 13, builtins),
        ("the prelude reports 9 run-time errors", len(errors) == 9, sorted(errors)),
        ("every builtin operation is called by an example",
         not (missing := [b for b in builtins if not re.search(rf"\bcall\s+{b}\s*;", programs)]),
         missing),
        ("every reachable run-time error is shown by an example",
         not (unshown := sorted(e for e in errors - UNREACHABLE if not re.search(
             rf"^Error on line \d+: {re.escape(e)}$", runs, re.MULTILINE))),
         unshown),
    ]
    failed = 0
    for description, ok, detail in checks:
        print(f"{'ok     ' if ok else 'FAILED '} {description}" + ("" if ok else f": {detail}"))
        failed += not ok
    print(f"examples: {len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
