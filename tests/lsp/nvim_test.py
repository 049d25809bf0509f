#!/usr/bin/env python3
"""Neovim's built-in LSP client against dodar --lsp (nvim_test.lua does the
editor's part): the diagnostics Neovim shows must be dodar --check's, at the
same places, for a program with tabs and characters outside ASCII; go to
definition must land on the declaration; a rename must change every use and
be refused for a builtin, a declared name and an invalid one; completion
after `call` must list the states.

    nvim_test.py --dodar build/dodar [--nvim nvim]
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent

PROGRAM = """\
// Mistakes for the Neovim test: tabs and characters outside ASCII.
state main {
\tcall walk;\t\tcall f\u00eate;
\t/* \u00e9\U0001d11e */\tcall move_rigth;
\tthen { call walk2; }
\treturn true;
}

state walk {
\tcall move_right; // \u00e9 \u2192 \U0001d11e
\tcall if_empty_right;\tcall walk2;
}
state walk2 { return true; }
"""

SPOTS = {
    "call_row": 3, "call_text": "walk;",               # goes to "state walk" on row 9
    "builtin_row": 10, "builtin_text": "move_right",
    "rename_row": 11, "rename_text": "walk2",
    "declared": "walk", "new_name": "wander",
    "complete_row": 3,
}


def compiler_diagnostics(dodar, path):
    """dodar --check's reports as (line, byte column from 0, message)."""
    run = subprocess.run([dodar, "--check", str(path)], capture_output=True)
    lines = path.read_bytes().split(b"\n")
    found = []
    header = re.compile(rb"^.*:(\d+):(\d+): error: *$")
    report = run.stderr.split(b"\n")
    i = 0
    while i < len(report):
        m = header.match(report[i])
        i += 1
        if not m:
            continue
        message = []
        while i < len(report) and report[i].startswith(b"    "):
            message.append(report[i][4:].decode())
            i += 1
        line, column = int(m.group(1)), int(m.group(2))
        # The compiler's column: a tab to the next stop of 8, a byte a column.
        text = lines[line - 1] if line <= len(lines) else b""
        at, byte = 1, 0
        while byte < len(text) and at < column:
            at = at + 8 - (at - 1) % 8 if text[byte] == 9 else at + 1
            byte += 1
        found.append((line - 1, byte, "\n".join(message)))
    return sorted(found)


def seen(diagnostics):
    return sorted((d["lnum"], d["col"], d["message"]) for d in diagnostics)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--nvim", default="nvim")
    options = parser.parse_args()
    dodar = str(Path(options.dodar).resolve())

    failures = []

    def expect(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        source = work / "robot.kog"
        source.write_text(PROGRAM, encoding="utf-8")
        result_file = work / "result.json"
        env = dict(os.environ, DODAR=dodar, KOG=str(source), RESULT=str(result_file),
                   SPOTS=json.dumps(SPOTS))
        run = subprocess.run([options.nvim, "--headless", "--clean", "-c",
                              "luafile " + str(HERE / "nvim_test.lua")],
                             env=env, cwd=work, capture_output=True, timeout=120)
        if not result_file.exists():
            print(run.stdout.decode(errors="replace"), run.stderr.decode(errors="replace"))
            print("FAIL  Neovim wrote no result")
            return 1
        result = json.loads(result_file.read_text(encoding="utf-8"))
        if "error" in result:
            print("FAIL  the Lua script stopped: " + result["error"])
            return 1

        expected = compiler_diagnostics(dodar, source)
        expect(len(expected) == 3, f"dodar --check reports {len(expected)} errors")
        expect(seen(result["diagnostics"]) == expected,
               "Neovim's diagnostics are dodar's, at the same lines and byte columns")
        if seen(result["diagnostics"]) != expected:
            print("      neovim:", seen(result["diagnostics"]))
            print("      dodar: ", expected)
        fete = [d for d in result["diagnostics"] if "f\u00eate" in d["message"]]
        expect(len(fete) == 1 and fete[0]["end_col"] - fete[0]["col"] == len("call"),
               "a diagnostic's range is the word at its place")

        expect(result["definition"] == {"row": 9, "col": len("state ")},
               f"go to definition lands on the declaration ({result['definition']})")

        expect(bool(result.get("builtin_refusal")) and "builtin" in result["builtin_refusal"]["message"],
               "renaming a builtin is refused")
        expect(bool(result.get("declared_refusal")) and "already declared" in result["declared_refusal"]["message"],
               "renaming to a declared name is refused")
        expect(bool(result.get("invalid_refusal")) and "not a name" in result["invalid_refusal"]["message"],
               "renaming to an invalid name is refused")
        renamed = "\n".join(result["renamed"]) + "\n"
        expect(renamed == PROGRAM.replace("walk2", "wander"),
               "the rename changed every use and nothing else")

        labels = set(result["completion"])
        expect({"main", "walk", "wander", "move_left", "trace"} <= labels,
               f"completion after call lists the states and builtins ({len(labels)} items)")

        final = work / "final.kog"
        final.write_text("\n".join(result["final_text"]) + "\n", encoding="utf-8")
        expect(any(d["message"].startswith('unexpected "call"\nexpecting ;')
                   for d in result["final_diagnostics"]),
               "the line typed for the completion (no `;` yet) makes a syntax error")
        expect(seen(result["final_diagnostics"]) == compiler_diagnostics(dodar, final),
               "after the edits (incremental changes) the diagnostics are still dodar's")
        if seen(result["final_diagnostics"]) != compiler_diagnostics(dodar, final):
            print("      neovim:", seen(result["final_diagnostics"]))
            print("      dodar: ", compiler_diagnostics(dodar, final))

    print(f"neovim: {len(failures)} check(s) failed" if failures else "neovim: every check passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
