#!/usr/bin/python3
"""The house's .editorconfig as editorconfig_check.py reads it: which rules
each kind of file gets, what breaks them, and what --fix makes of it.

  /usr/bin/python3 tools/style/editorconfig_check_test.py
"""
import os
import sys
import unittest

import editorconfig

sys.path.insert(0, os.path.dirname(__file__))
from editorconfig_check import broken_rules, mended  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Text that breaks every rule that can be set: blanks at a line's end, a tab
# in the indentation, a CR, no line feed at the end.
UNTIDY = b"state main {\t \r\n\tcall move_left;  \n}"


def rules(path):
    return editorconfig.get_properties(os.path.join(REPO, path))


class Rules(unittest.TestCase):
    def test_data_kept_byte_for_byte_breaks_no_rule_and_is_not_mended(self):
        for path in ["tests/cases/run/deep/x.case", "examples/hello.kog", "examples/hello.expected",
                     "examples/hello.stdin", "examples/shift_right.cases", "course/first_hour.pack",
                     "tests/fuzz/corpus/cases/0a1b", "tests/fuzz/regressions/lsp/crash-1"]:
            with self.subTest(path):
                self.assertEqual(broken_rules(UNTIDY, rules(path)), [])
                self.assertEqual(mended(UNTIDY, rules(path)), UNTIDY)

    def test_source_breaks_each_rule_and_is_mended(self):
        for path, indented in [("driver/driver.cc", b"  "), ("runtime/interpreter.c", b"    "),
                               ("bench/run.py", b"    "), ("playground/src/runs.js", b"  "),
                               (".ci/run", b"  "), ("docs/language.md", b"  ")]:
            with self.subTest(path):
                self.assertEqual(broken_rules(UNTIDY, rules(path)),
                                 ["end_of_line", "insert_final_newline", "trim_trailing_whitespace",
                                  "indent_style"])
                fixed = mended(UNTIDY, rules(path))
                self.assertEqual(fixed, b"state main {\n" + indented + b"call move_left;\n}\n")
                self.assertEqual(broken_rules(fixed, rules(path)), [])

    def test_tab_inside_a_line_is_kept(self):
        # A table of tab-separated values, as a guide shows one.
        table = b"program\tpoints\nhello.kog\t2\n"
        self.assertEqual(broken_rules(table, rules("docs/checking-a-class.md")), [])

    def test_text_that_is_not_utf8_breaks_the_charset(self):
        self.assertEqual(broken_rules(b"caf\xe9\n", rules("README.md")), ["charset"])


if __name__ == "__main__":
    unittest.main()
