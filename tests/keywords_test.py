#!/usr/bin/env python3
"""Every list of the language's keywords and truth values agrees with the
front end's (frontend/keywords.h).

The lists that cannot be made from it (the playground's highlighting, Vim's
and Emacs's grammars, in formats of their own, and the fuzz dictionary) must
name exactly its words.

    keywords_test.py [REPO]

Prints each list that differs, and fails when one does.
"""

import re
import sys
from pathlib import Path


def words_of(text, array):
    """The quoted words of the C++ array `array` in `text`."""
    body = re.search(array + r" = \{([^}]*)\}", text)
    return re.findall(r'"(\w+)"', body.group(1)) if body else []


def lists(repo):
    """(what, words) for every list of the keywords and truth values."""
    def read(path):
        return (repo / path).read_text(encoding="utf-8")

    language = read("playground/src/language.js")
    vim = read("editors/vim/syntax/zevarev.vim")
    emacs = read("editors/emacs/zevarev-mode.el")
    return [
        ("the playground (playground/src/language.js)",
         re.findall(r'"(\w+)"', re.search(r"const KEYWORDS = \[([^\]]*)\]", language).group(1)) +
         re.findall(r'w === "(\w+)"', language)),
        ("Vim's syntax (editors/vim/syntax/zevarev.vim)",
         [word for group, line in re.findall(
             r"^syntax keyword zevarev(State|Call|Conditional|Return|Boolean) (.*)$", vim, re.MULTILINE)
          for word in line.split() if "=" not in word and word not in ("skipwhite", "skipempty")]),
        ("Emacs's mode (editors/emacs/zevarev-mode.el)",
         [word for group in re.findall(r"regexp-opt '\(([^)]*)\)", emacs)
          for word in re.findall(r'"(\w+)"', group)] +
         # The keywords that a name follows: \\_<\\(state\\)\\_> in the file.
         re.findall(r"\\\\_<\\\\\((\w+)\\\\\)\\\\_>", emacs)),
        ("the fuzz dictionary (tests/fuzz/zevarev.dict)",
         re.findall(r'^kw_\w+="(\w+)"$', read("tests/fuzz/zevarev.dict"), re.MULTILINE)),
    ]


def main():
    repo = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    header = (repo / "frontend" / "keywords.h").read_text()
    words = words_of(header, "kKeywords") + words_of(header, "kTruthValues")
    failures = 0
    if not words or len(set(words)) != len(words):
        print(f"the front end names no word, or one twice: {words}")
        failures += 1
    for what, listed in lists(repo):
        if sorted(listed) != sorted(words):
            print(f"{what} differs from the front end's words:\n  words: {words}\n  list:  {listed}")
            failures += 1
    print(f"keywords: {len(words)} words, {failures} list(s) differing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
