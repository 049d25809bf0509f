#!/usr/bin/env python3
"""Checks that the example programs show the whole language to their readers.

Every builtin operation of their table (base/operations.def) must be called
by some example, and every run-time error that a compiled program can report
(base/diagnostic_kinds.def) must be shown by some example's expected run, so
that a new operation or error without an example fails here. The examples' outcomes themselves are golden cases
(tests/golden/run.py); this only checks what they cover.

Usage: examples_test.py [SOURCE_DIR]
"""
import glob
import os
import re
import sys

# The compiled simulator never stops a run for its number of calls: only
# dodar's own runs (--max-calls) can report this run-time error.
ONLY_WITH_A_LIMIT = {"CallLimit"}


def language_facts(source):
    """The builtin names of the table of operations, and the texts of the
    run-time errors of the registry of diagnostic kinds that a compiled
    program can report (a guard's, which no checked program makes, left
    out)."""
    def read(*path):
        with open(os.path.join(source, *path)) as f:
            return f.read()
    builtins = re.findall(r"^OPERATION\((\w+),", read("base", "operations.def"), re.MULTILINE)
    errors = {text for name, hint, text in re.findall(
        r'^DIAGNOSTIC_KIND\((\w+), Run, (\w+), "(.*)"\)$', read("base", "diagnostic_kinds.def"), re.MULTILINE)
        if hint != "Guard" and name not in ONLY_WITH_A_LIMIT}
    return builtins, errors


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    builtins, errors = language_facts(source)
    programs, runs = "", ""
    for path in sorted(glob.glob(os.path.join(source, "examples", "*.kog"))):
        with open(path) as f:
            programs += f.read()
        with open(path[:-len(".kog")] + ".expected") as f:
            runs += f.read()

    checks = [
        ("the table of operations names some", bool(builtins), builtins),
        ("the registry of diagnostic kinds names run-time errors", bool(errors), sorted(errors)),
        ("every builtin operation is called by an example",
         not (missing := [b for b in builtins if not re.search(rf"\bcall\s+{b}\s*;", programs)]),
         missing),
        ("every reachable run-time error is shown by an example",
         not (unshown := sorted(e for e in errors if not re.search(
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
