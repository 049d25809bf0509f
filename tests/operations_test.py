#!/usr/bin/env python3
"""Every list of the builtin robot operations agrees with their table.

The table of operations (base/operations.def) is where an operation is
written, and the build makes from it what the compiler, the runtime, the
language server and the playground take: the page's JSON must hold every
row as it stands. The lists that cannot be made from it (the editors'
grammars, in formats of their own, the fuzz dictionary, the language guide's table (docs/language.md)
and the words of a hint) must name exactly its operations.

    operations_test.py [REPO [CMAKE]]

Prints each list that differs, and fails when one does.
"""

import json
import re
import subprocess
import sys
import tempfile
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
    hint = between(read("hints/check_hints.cc"), "const std::string kOperations =", ";\n")
    return [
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
        ("the hint's words on the operations (kOperations in hints/check_hints.cc)",
         # The names, each group's words in brackets left out.
         re.split(r", | and ", re.sub(r" \([^)]*\)", "", "".join(re.findall(r'"([^"]*)"', hint)))),
         False),
    ]


# A row of the table: its name and its three texts.
ROW = re.compile(r'^OPERATION\((\w+),\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)",', re.MULTILINE)


def written_for_the_page(repo, cmake):
    """The table as the build writes it for the playground, through the same
    reader of its rows as the runtime's piece."""
    with tempfile.TemporaryDirectory() as work:
        output = Path(work) / "operations.json"
        subprocess.run([cmake, f"-DDEF={repo / 'base' / 'operations.def'}", f"-DOUTPUT={output}",
                        "-P", str(repo / "base" / "operations_json.cmake")], check=True)
        return json.loads(output.read_text(encoding="utf-8"))


def main():
    repo = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    rows = ROW.findall((repo / "base" / "operations.def").read_text())
    table = [name for name, *_ in rows]
    failures = 0
    if not table or len(set(table)) != len(table):
        print(f"the table names no operation, or one twice: {table}")
        failures += 1
    cmake = sys.argv[2] if len(sys.argv) > 2 else "cmake"
    page = [(o["name"], o["does"], o["result"], o["words"]) for o in written_for_the_page(repo, cmake)]
    if page != rows:
        print(f"the page's table differs from the rows:\n  rows: {rows}\n  page: {page}")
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
