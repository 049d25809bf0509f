#!/usr/bin/env python3
"""The registry of diagnostic kinds (base/diagnostic_kinds.def) against what
shows and answers them:

  - every kind (but a guard, which no checked program makes) is shown by a
    golden case under tests/cases, and by one run with --hints whose report
    is followed by its hint;
  - every kind whose hint is its own is answered by a rule of hints/*.cc
    that names it (`Kind::Name` in the tables of hint rules);
  - every kind that the table of mistakes (docs/command-line.md) names exists.

    diagnostic_kinds_test.py [REPO]
"""

import re
import sys
from pathlib import Path

ROW = re.compile(r'^DIAGNOSTIC_KIND\((\w+), (\w+), (\w+), (".*")\)$', re.MULTILINE)


def kinds(repo):
    text = (repo / "base" / "diagnostic_kinds.def").read_text()
    return [(name, stage, hint, eval(fmt)) for name, stage, hint, fmt in ROW.findall(text)]


def shown(stage, fmt):
    """A pattern of the report of a kind as a case's expectation holds it."""
    if stage == "Syntax":
        return None
    def line(text):
        return "".join(r"\d+" if part == "%d" else ".+?" if part == "%s" else re.escape(part)
                       for part in re.split(r"(%[sd])", text))
    # A report's later lines are indented as its first.
    pattern = r"\n(?:    )?".join(line(text) for text in fmt.rstrip("\n").split("\n"))
    if stage == "Check":
        return r"error:\s*\n    " + pattern
    if stage == "Run":
        return r"Error on line \d+: " + pattern
    return "^" + pattern


SYNTAX = {"UnexpectedText": r'error:\s*\n    unexpected "',
          "UnexpectedEnd": r"error:\s*\n    unexpected end of input"}


def cases(repo):
    for path in sorted((repo / "tests" / "cases").rglob("*.case")):
        text = path.read_text(encoding="latin-1")
        args = text.split("\n== ", 1)[0] if text.startswith("== args") else ""
        yield path, text, "--hints" in text.split("== source", 1)[0] or "--hints" in args


def mistakes_table_kinds(repo):
    page = (repo / "docs" / "command-line.md").read_text()
    start = page.index("| Mistake | Example | The hint |")
    table = page[start:page.index("\n\n", start)]
    rows = table.splitlines()[2:]
    return [(row, re.findall(r"`(\w+)`", row.rsplit("|", 2)[-2])) for row in rows]


def faults(repo):
    found = []
    hints = "".join(path.read_text() for path in sorted((repo / "hints").glob("*.cc")))
    all_cases = list(cases(repo))
    names = set()
    for name, stage, hint, fmt in kinds(repo):
        names.add(name)
        if hint == "Guard":
            continue
        pattern = re.compile(SYNTAX.get(name) or shown(stage, fmt), re.MULTILINE)
        hinted = re.compile(pattern.pattern + r"[^\n]*\n(?:[^\n]*\n){0,6}?\s*hint: ", re.MULTILINE)
        showing = [path for path, text, _ in all_cases if pattern.search(text)]
        if not showing:
            found.append(f"{name}: no golden case shows it")
        elif not any(with_hints and hinted.search(text) for path, text, with_hints in all_cases):
            found.append(f"{name}: no golden case with --hints shows its hint")
        if hint == "Own" and f"Kind::{name}" not in hints:
            found.append(f"{name}: no rule of hints/*.cc names it (mark it General if the "
                         "general hint explains it)")
    for row, named in mistakes_table_kinds(repo):
        if not named:
            found.append(f"the table of mistakes (docs/command-line.md): a row names no kind: {row}")
        for name in named:
            if name not in names:
                found.append(f"the table of mistakes (docs/command-line.md) names {name}, which is no kind")
    return found


def main():
    repo = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    found = faults(repo)
    for line in found:
        print(line)
    print(f"diagnostic kinds: {len(found)} fault(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
