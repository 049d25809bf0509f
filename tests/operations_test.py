#!/usr/bin/env python3
"""Every list of the builtin robot operations agrees with their table.

The table of operations (base/operations.def) is where an operation is
written, and the build makes from it what the compiler, the runtime, the
language server and the playground take; the lists that cannot be made from
it (the editors' grammars, in formats of their own, the fuzz dictionary, the
README's table and the words of a hint) must name exactly its operations.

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
    hint = between(read("hints/hints.cc"), "const std::string kOperations =", ";\n")
    return [
        ("the playground (playground/src/language.js)",
         quoted.findall(between(read("playground/src/language.js"), "const BUILTINS = [", "];")),
         False),
        ("the playground's palette (playground/src/palette.js)",
         re.findall(r'^  \["(\w+)", ', between(read("playground/src/palette.js"), "const OPERATIONS = [", "];"),
                    re.MULTILINE), False),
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
        ("the README's table of builtin operations",
         [name for line in between(read("README.md"), "### Builtin operations", "\n#").splitlines()
          if line.startswith("| `") for name in re.findall(r"`(\w+)`", line.split("|")[1])],
         False),
        ("the hint's words on the operations (kOperations in hints/hints.cc)",
         # The names, each group's words in brackets left out.
         re.split(r", | and ", re.sub(r" \([^)]*\)", "", "".join(re.findall(r'"([^"]*)"', hint)))),
         False),
    ]


def main():
    repo = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    table = re.findall(r"^OPERATION\((\w+),", (repo / "base" / "operations.def").read_text(),
                       re.MULTILINE)
    failures = 0
    if not table or len(set(table)) != len(table):
        print(f"the table names no operation, or one twice: {table}")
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
