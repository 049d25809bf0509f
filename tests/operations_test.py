#!/usr/bin/env python3
"""Every list of the builtin robot operations agrees with the runtime's table.

The table of operations (ROBOT_OPERATIONS in runtime/operations.c) is where
an operation is written; the lists that cannot be made from it (the macros
of the generated code, the compiler's own list, the playground's, the editors'
grammars, the fuzz dictionary and the language guide's table) must name exactly its
operations, the compiler's in its order.

    operations_test.py [REPO]

Prints each list that differs, and fails when one does.
"""

import re
import sys
from pathlib import Path


def between(text, start, end):
    """The text after the first `start` up to the next `end`."""
    at = text.index(start) + len(start)
    return text[at:text.index(end, at)]


def lists(repo):
    """(what, names, whether the order counts) for every list of builtins."""
    def read(path):
        return (repo / path).read_text(encoding="utf-8")

    quoted = re.compile(r'"(\w+)"')
    grammar = read("editors/vscode/syntaxes/zevarev.tmLanguage.json")
    return [
        ("the macros of the generated code (runtime/language.c)",
         re.findall(r"#define ZEVAREV_BUILTIN_(\w+)\(", read("runtime/language.c")), False),
        ("the compiler's list (base/builtins.h)",
         quoted.findall(between(read("base/builtins.h"), "builtinNames = {", "};")), True),
        ("the playground (playground/src/language.js)",
         quoted.findall(between(read("playground/src/language.js"), "const BUILTINS = [", "];")),
         False),
        ("Vim's syntax (editors/vim/syntax/zevarev.vim)",
         [word for line in re.findall(r"^syntax keyword zevarevBuiltin contained (.*)$",
                                      read("editors/vim/syntax/zevarev.vim"), re.MULTILINE)
          for word in line.split()], False),
        ("Emacs's mode (editors/emacs/zevarev-mode.el)",
         quoted.findall(between(read("editors/emacs/zevarev-mode.el"),
                                "(defconst zevarev-builtin-operations", ")")), False),
        ("Visual Studio Code's grammar (editors/vscode/syntaxes/zevarev.tmLanguage.json)",
         re.search(r"\(\?:\((move_left(?:\|\w+)*)\)", grammar).group(1).split("|"), False),
        ("the fuzz dictionary (tests/fuzz/zevarev.dict)",
         re.findall(r'^builtin_\w+="(\w+)"$', read("tests/fuzz/zevarev.dict"), re.MULTILINE),
         False),
        ("the table of builtin operations (docs/language.md)",
         [name for line in between(read("docs/language.md"), "## Builtin operations", "\n#").splitlines()
          if line.startswith("| `") for name in re.findall(r"`(\w+)`", line.split("|")[1])],
         False),
    ]


def main():
    repo = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    table = re.findall(r"^\s*OPERATION\((\w+),",
                       between((repo / "runtime" / "operations.c").read_text(),
                               "#define ROBOT_OPERATIONS(OPERATION)", "\n\n"), re.MULTILINE)
    failures = 0
    if len(table) != 13 or len(set(table)) != 13:
        print(f"the table names {len(table)} operations, not 13 different ones: {table}")
        failures += 1
    for what, names, ordered in lists(repo):
        agrees = names == table if ordered else sorted(names) == sorted(table)
        if not agrees:
            print(f"{what} differs from the table:\n  table: {table}\n  list:  {names}")
            failures += 1
    print(f"operations: {len(table)} in the table, {failures} list(s) differing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
