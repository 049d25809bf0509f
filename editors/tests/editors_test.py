#!/usr/bin/env python3
"""Checks the editor support against the real dodar.

dodar compiles small faulty programs in a temporary folder; its diagnostics
are then read by Vim's errorformat (compiler/dodar.vim), by Emacs's
compilation mode (zevarev-mode.el) and by the VS Code problem matcher
(package.json), and each must find every problem at the right place: Vim and
Emacs must jump onto the offending token, tabs included. The Vim syntax file
and the Emacs mode must also highlight a sample program as intended.

Usage: editors_test.py --dodar PATH   (needs vim, emacs and node)
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

EDITORS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Faulty programs, and the problems dodar reports for them, in order:
# (file, line, column, message lines, text at the place the editor jumps to).
PROGRAMS = {
    # A tab moves the column to the next of 1, 9, 17, ...
    "tabs.kog": "state main {\n\tcall a b;\n}\n",
    "my robots/checks.kog": "state main {\n    call walk;\n}\nstate main { return true; }\n",
}
PROBLEMS = [
    ("tabs.kog", 2, 16, ['unexpected "b"', "expecting ;", "in call statement"], "b;"),
    ("my robots/checks.kog", 1, 1,
     ["State 'main' contains no return statement, it is an infinite loop."], "state main {"),
    ("my robots/checks.kog", 2, 5, ["State 'walk' not declared."], "call walk;"),
    ("my robots/checks.kog", 4, 1,
     ["State 'main' already declared,",
      'previous declaration at "my robots/checks.kog" (line 1, column 1)'],
     "state main { return true; }"),
]

SAMPLE = """state main { // TODO walk
    call move_left; call walk;
    call state; then { return true; } else { }
}
state then { return false; }
/* a /* b */ c */
"""
# (line, column, Vim syntax group, Emacs face) of the sample's characters.
HIGHLIGHTS = [
    (1, 1, "zevarevState", "font-lock-keyword-face"),
    (1, 7, "zevarevStateName", "font-lock-function-name-face"),
    (1, 17, "zevarevTodo", "font-lock-comment-face"),
    (2, 5, "zevarevCall", "font-lock-keyword-face"),
    (2, 10, "zevarevBuiltin", "font-lock-builtin-face"),
    (2, 26, "zevarevCalledState", "font-lock-function-name-face"),
    (3, 10, "zevarevCalledState", "font-lock-function-name-face"),  # "state" as a name
    (3, 17, "zevarevConditional", "font-lock-keyword-face"),
    (3, 24, "zevarevReturn", "font-lock-keyword-face"),
    (3, 31, "zevarevBoolean", "font-lock-constant-face"),
    (3, 40, "zevarevConditional", "font-lock-keyword-face"),
    (5, 7, "zevarevStateName", "font-lock-function-name-face"),  # "then" as a name
    (6, 10, "zevarevBlockComment", "font-lock-comment-face"),
    (6, 14, "", None),  # block comments do not nest
]


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=120)


def vim_script(lines):
    return "\n".join(["set rtp^=" + os.path.join(EDITORS, "vim").replace(" ", "\\ ")] + lines + ["qa!"]) + "\n"


def check_vim_jumps(work):
    with open(os.path.join(work, "jumps.vim"), "w") as f:
        f.write(vim_script([
            "compiler dodar",
            "cgetfile diagnostics.txt",
            "let out = []",
            "for i in range(len(getqflist()))",
            "  execute 'silent cc' (i + 1)",
            "  let e = getqflist()[i]",
            "  call add(out, [expand('%'), line('.'), virtcol('.'), getline('.')[col('.') - 1:],"
            " split(e.text, '\\n'), e.type])",
            "endfor",
            "call writefile([json_encode(out)], 'vim.json')",
        ]))
    run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-S", "jumps.vim"], work)
    with open(os.path.join(work, "vim.json")) as f:
        found = [tuple(entry[:4]) + (entry[4], entry[5]) for entry in json.load(f)]
    expected = [(name, line, column, text, messages, "E")
                for name, line, column, messages, text in PROBLEMS]
    return found, expected


def check_vim_syntax(work):
    with open(os.path.join(work, "syntax.vim"), "w") as f:
        f.write(vim_script([
            "filetype plugin on",
            "syntax on",
            "edit sample.kog",
            "let out = [&filetype, &makeprg]",
            "for [l, c] in " + json.dumps([[line, column] for line, column, _, _ in HIGHLIGHTS]),
            "  call add(out, synIDattr(synID(l, c, 1), 'name'))",
            "endfor",
            "call writefile([json_encode(out)], 'vim-syntax.json')",
        ]))
    run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-S", "syntax.vim"], work)
    with open(os.path.join(work, "vim-syntax.json")) as f:
        found = json.load(f)
    return found, ["zevarev", "dodar %"] + [group for _, _, group, _ in HIGHLIGHTS]


EMACS_JUMPS = r"""
(require 'json)
(require 'zevarev-mode)
(setq compilation-error-regexp-alist '(dodar))
;; As in a buffer of M-x compile, a line comes before dodar's output.
(let ((out nil) (root default-directory) (compilation (get-buffer-create "*compilation*")))
  (with-current-buffer compilation
    (insert "dodar\n")
    (insert-file-contents "diagnostics.txt")
    (compilation-mode)
    (compilation--ensure-parse (point-max))
    (setq next-error-last-buffer compilation))
  (condition-case nil
      (progn
        (first-error)
        (while t
          ;; The place is shown in the selected window.
          (with-current-buffer (window-buffer (selected-window))
            (push (vector (file-relative-name buffer-file-name root)
                        (line-number-at-pos) (1+ (current-column))
                        (buffer-substring-no-properties (point) (line-end-position)))
                  out))
          (next-error)))
    (error nil))
  (with-temp-file (expand-file-name "emacs.json" root)
    (insert (json-encode (vconcat (nreverse out))))))
"""

EMACS_FACES = r"""
(require 'json)
(require 'zevarev-mode)
(let ((out nil))
  (with-current-buffer (find-file-noselect "sample.kog")
    (font-lock-ensure)
    (push (symbol-name major-mode) out)
    (push compile-command out)
    (dolist (place '%s)
      (goto-char (point-min))
      (forward-line (1- (car place)))
      (move-to-column (1- (cadr place)))
      (let ((face (get-text-property (point) 'face)))
        (push (if (consp face) (symbol-name (car face)) (and face (symbol-name face))) out))))
  (with-temp-file "emacs-faces.json" (insert (json-encode (vconcat (nreverse out))))))
"""


def run_emacs(work, program, result):
    with open(os.path.join(work, "check.el"), "w") as f:
        f.write(program)
    emacs = run(["emacs", "--batch", "-Q", "-L", os.path.join(EDITORS, "emacs"), "-l", "check.el"],
                work)
    if not os.path.exists(os.path.join(work, result)):
        raise ValueError(emacs.stderr.strip())
    with open(os.path.join(work, result)) as f:
        found = json.load(f)
    if not isinstance(found, list):
        raise ValueError(f"{result} holds {found!r}")
    return found


def check_emacs_jumps(work):
    found = [tuple(entry) for entry in run_emacs(work, EMACS_JUMPS, "emacs.json")]
    # Emacs's screen column of the place is the column dodar reports.
    return found, [(name, line, column, text) for name, line, column, _, text in PROBLEMS]


def check_emacs_faces(work):
    places = "(" + " ".join(f"({line} {column})" for line, column, _, _ in HIGHLIGHTS) + ")"
    found = run_emacs(work, EMACS_FACES % places, "emacs-faces.json")
    return found, ["zevarev-mode", "dodar sample.kog"] + [face for _, _, _, face in HIGHLIGHTS]


def check_problem_matcher(work):
    result = run(["node", os.path.join(EDITORS, "tests", "problem_matcher.js"),
                  os.path.join(EDITORS, "vscode", "package.json"), "diagnostics.txt"], work)
    found = [tuple(problem) for problem in json.loads(result.stdout)]
    # One problem per message line, all at the diagnostic's place.
    return found, [(name, line, column, "error", message)
                   for name, line, column, messages, _ in PROBLEMS for message in messages]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    dodar = os.path.abspath(parser.parse_args().dodar)

    work = tempfile.mkdtemp(prefix="dodar-editors-")
    try:
        for name, text in PROGRAMS.items():
            os.makedirs(os.path.join(work, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        with open(os.path.join(work, "sample.kog"), "w") as f:
            f.write(SAMPLE)
        with open(os.path.join(work, "diagnostics.txt"), "w") as f:
            for name in PROGRAMS:
                f.write(run([dodar, name], work).stderr)

        checks = [check_vim_jumps, check_vim_syntax, check_emacs_jumps,
                  check_emacs_faces, check_problem_matcher]
        failed = 0
        for check in checks:
            try:
                found, expected = check(work)
            except (OSError, ValueError, subprocess.SubprocessError) as error:
                found, expected = f"no result: {error}", "a result"
            if found == expected:
                print(f"ok      {check.__name__}")
            else:
                failed += 1
                print(f"FAILED  {check.__name__}\n  expected {expected}\n  found    {found}")
        print(f"editors: {len(checks) - failed} passed, {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
