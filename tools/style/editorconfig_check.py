#!/usr/bin/python3
"""Holds files to the rules that .editorconfig sets for each: text in UTF-8
(charset = utf-8), lines ending in a line feed alone (end_of_line = lf), a
line feed at the end (insert_final_newline = true), no blanks at the end of
a line (trim_trailing_whitespace = true) and no tab in a line's indentation
(indent_style = space). A rule that a file's sections leave unset is not
checked. Prints each file that breaks a rule with what it breaks, and exits
with 1 when there is one; with --fix, mends the files instead, all but their
charset, and prints what it mended.

  editorconfig_check.py [--fix] FILE...

Runs with Debian's python3-editorconfig, the reference reader of the
format, so that the check reads .editorconfig as editors do.
"""
import argparse
import os
import sys

import editorconfig


def broken_rules(data, rules):
    """The rules of `rules` (a file's properties) that `data` breaks, each
    named by its property."""
    broken = []
    if rules.get("charset") == "utf-8":
        try:
            data.decode("utf-8")
        except UnicodeDecodeError:
            broken.append("charset")
    lines = data.split(b"\n")
    if rules.get("end_of_line") == "lf" and b"\r" in data:
        broken.append("end_of_line")
    if rules.get("insert_final_newline") == "true" and data and not data.endswith(b"\n"):
        broken.append("insert_final_newline")
    if rules.get("trim_trailing_whitespace") == "true":
        if any(line.rstrip(b"\r") != line.rstrip(b"\r").rstrip(b" \t") for line in lines):
            broken.append("trim_trailing_whitespace")
    if rules.get("indent_style") == "space":
        if any(b"\t" in line[: len(line) - len(line.lstrip(b" \t"))] for line in lines):
            broken.append("indent_style")
    return broken


def mended(data, rules):
    """`data` with every rule of `rules` that can be mended kept."""
    if rules.get("end_of_line") == "lf":
        data = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    lines = data.split(b"\n")
    if rules.get("trim_trailing_whitespace") == "true":
        lines = [line.rstrip(b" \t") for line in lines]
    if rules.get("indent_style") == "space":
        width = int(rules.get("tab_width") or rules.get("indent_size") or 8)
        for index, line in enumerate(lines):
            body = line.lstrip(b" \t")
            lines[index] = line[: len(line) - len(body)].expandtabs(width) + body
    data = b"\n".join(lines)
    if rules.get("insert_final_newline") == "true" and data and not data.endswith(b"\n"):
        data += b"\n"
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--fix", action="store_true", help="mend the files instead of listing them")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    failed = False
    for name in options.files:
        rules = editorconfig.get_properties(os.path.abspath(name))
        with open(name, "rb") as f:
            data = f.read()
        broken = broken_rules(data, rules)
        if not broken:
            continue
        if options.fix:
            fixed = mended(data, rules)
            if fixed != data:
                with open(name, "wb") as f:
                    f.write(fixed)
                print(f"mended {name}")
            broken = broken_rules(fixed, rules)
        if broken:
            failed = True
            print(f"{name}: {', '.join(broken)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
