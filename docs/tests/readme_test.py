#!/usr/bin/env python3
"""Runs every command of README.md and of the guides in docs/, in order, as a
new user would.

The README and then each page of PAGES, in that order, are read as one
sequence of fenced blocks, so that a page may use what the pages before it
made (`build/dodar`, `dodar` installed in `~/.local`, the README's
`robot.kog`):
- a ```sh block is run with bash (stopping at the first failing command), in
  the source tree, with the working folder and exported variables carried to
  the next block; HOME is a new empty folder, so `~/.local` is a scratch one;
- a block after `<!-- file: NAME -->` is written to NAME first, as the reader
  is asked to save it;
- a block after `<!-- output -->` must equal what the previous sh block
  printed (standard output and error together; trailing blanks and blank
  lines aside); `<!-- output, exit N -->` also expects that block to end
  with status N instead of 0.
Other blocks are only shown to the reader. A command line that `.ci/run`
runs itself, word for word, is not run twice. A page of docs/ with such a
mark that PAGES leaves out fails the run, since nothing would check it.

Usage: readme_test.py [--tree DIR] [--copy]
  --tree DIR  the source tree whose README.md is run (default: this one);
              the commands build in it and leave their files there
  --copy      run in a copy of the tree's files (without build folders), in
              a temporary folder that is removed afterwards
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)\s*$")
# The pages whose commands run after the README's, in this order.
PAGES = [
    "docs/language.md",
    "docs/checking-a-class.md",
    "docs/command-line.md",
    "docs/playground.md",
    "docs/install.md",
    "docs/performance.md",
    "docs/internals.md",
]

MARK = re.compile(r"^<!--\s*(file:\s*(?P<file>\S+)|output(,\s*exit\s+(?P<status>\d+))?)\s*-->\s*$")


def blocks(readme):
    """(line number, info string, text, preceding mark) of each fenced block."""
    lines = readme.split("\n")
    mark = None
    i = 0
    while i < len(lines):
        marked = MARK.match(lines[i])
        fence = FENCE.match(lines[i])
        if marked:
            mark = marked
        elif fence:
            end = i + 1
            while end < len(lines) and lines[end].rstrip() != "```":
                end += 1
            yield i + 1, fence.group(1), "\n".join(lines[i + 1:end]) + "\n", mark
            mark = None
            i = end
        elif lines[i].strip():
            mark = None
        i += 1


def same_output(shown, printed):
    def normal(text):
        return "\n".join(line.rstrip() for line in text.rstrip().split("\n"))
    return normal(shown) == normal(printed)


def run_block(script, state, tree, environment):
    """Runs a sh block in bash, from where the last one ended; returns
    (status, output)."""
    wrapped = "\n".join([
        "set -eo pipefail",
        f'if [[ -f "{state}/env" ]]; then source "{state}/env"; fi',
        f'if [[ -f "{state}/pwd" ]]; then cd "$(cat "{state}/pwd")"; else cd "{tree}"; fi',
        script,
        f'export -p > "{state}/env"; pwd > "{state}/pwd"',
    ])
    result = subprocess.run(["bash", "-c", wrapped], stdout=subprocess.PIPE, env=environment,
                            stderr=subprocess.STDOUT, text=True, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout


def copy_tree(tree, target):
    """Copies the files git knows or would add (no build folders)."""
    listed = subprocess.run(["git", "-C", tree, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, check=True)
    for name in listed.stdout.decode().split("\0"):
        if name and os.path.isfile(os.path.join(tree, name)):
            os.makedirs(os.path.join(target, os.path.dirname(name)), exist_ok=True)
            shutil.copy2(os.path.join(tree, name), os.path.join(target, name))


def ci_commands(tree):
    path = os.path.join(tree, ".ci", "run")
    if not os.path.exists(path):
        return set()
    with open(path) as f:
        return {line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tree", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                       "..", ".."))
    parser.add_argument("--copy", action="store_true")
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)

    scratch = tempfile.mkdtemp(prefix="dodar-readme-")
    try:
        if args.copy:
            copy_tree(tree, os.path.join(scratch, "tree"))
            tree = os.path.join(scratch, "tree")
        state = os.path.join(scratch, "state")
        home = os.path.join(scratch, "home")
        os.makedirs(state)
        os.makedirs(home)
        environment = dict(os.environ, HOME=home)
        if shutil.which("sudo") is None and os.geteuid() == 0:
            # Root on a machine without sudo: sudo would change nothing.
            shims = os.path.join(scratch, "shims")
            os.makedirs(shims)
            with open(os.path.join(shims, "sudo"), "w") as f:
                f.write('#!/bin/sh\nexec "$@"\n')
            os.chmod(os.path.join(shims, "sudo"), 0o755)
            environment["PATH"] = shims + os.pathsep + environment["PATH"]
        found = []
        for page in ["README.md"] + PAGES:
            with open(os.path.join(tree, page)) as f:
                found += [(page, *block) for block in blocks(f.read())]
        already_run = ci_commands(tree)

        left_out = unrun_pages(tree)
        for page in left_out:
            print(f"FAILED  {page} has blocks to write or compare, but is not in PAGES")
        if left_out:
            return 1
        passed = failed = 0
        for index, (page, line, info, text, mark) in enumerate(found):
            if mark and mark.group("file"):
                with open(os.path.join(current_folder(state, tree), mark.group("file")), "w") as f:
                    f.write(text)
            if info != "sh":
                continue
            shown = found[index + 1][1:] if index + 1 < len(found) else None
            if shown and found[index + 1][0] != page:
                shown = None
            output_mark = shown[3] if shown and shown[3] and not shown[3].group("file") else None
            expected_status = int(output_mark.group("status") or 0) if output_mark else 0
            script = "\n".join(": run by .ci/run" if command.strip() in already_run else command
                               for command in text.split("\n"))
            status, output = run_block(script, state, tree, environment)
            problems = []
            if status != expected_status:
                problems.append(f"exit status {status}, expected {expected_status}")
            if output_mark and not same_output(shown[2], output):
                problems.append(f"the output block at line {shown[0]} differs")
            if problems:
                failed += 1
                print(f"FAILED  commands at {page}:{line}: {'; '.join(problems)}")
                print("  " + output.rstrip().replace("\n", "\n  "))
                break
            passed += 1
            print(f"ok      commands at {page}:{line}")
        print(f"readme: {passed} passed, {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def unrun_pages(tree):
    """The pages of docs/ with a file or output mark that PAGES leaves out."""
    left_out = []
    for name in sorted(os.listdir(os.path.join(tree, "docs"))):
        page = "docs/" + name
        if name.endswith(".md") and page not in PAGES:
            with open(os.path.join(tree, page)) as f:
                if any(MARK.match(line) for line in f):
                    left_out.append(page)
    return left_out


def current_folder(state, tree):
    """Where the next command runs: where the last sh block ended."""
    try:
        with open(os.path.join(state, "pwd")) as f:
            return f.read().strip()
    except FileNotFoundError:
        return tree


if __name__ == "__main__":
    sys.exit(main())
