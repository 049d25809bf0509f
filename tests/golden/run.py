#!/usr/bin/env python3
"""Golden-file tests for dodar.

Each case under tests/cases/<group>/ runs the dodar executable once in a fresh
temporary folder, with a controlled `gcc` on the search path, and compares
everything observable (exit status, both streams, the files left behind, the
arguments gcc received, the C text it was given, and the behaviour of the
produced simulator) with the case's `.expected` file. `--update` rewrites the
expectations that differ, after printing the difference for review.

The case format is described in README.md beside this file. Standard library
only; every text is handled as bytes (decoded as Latin-1, which maps each byte
to one character and back), so the expectations hold exact bytes.
"""

import argparse
import concurrent.futures
import difflib
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import traceback
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
CASE_SUFFIXES = (".kog", ".args", ".setup", ".gcc", ".stdin", ".env", ".expected")
DEFINING_SUFFIXES = (".kog", ".args", ".expected")

# Sections of an expectation, in the order in which they are written.
SECTIONS = (
    "exit",
    "stdout",
    "stderr",
    "files",
    "gcc argv",
    "C after prelude",
    "C without prelude",
    "run exit",
    "run stdout",
    "run stderr",
)
# Sections whose value stands on the header line ("== exit 1").
VALUE_SECTIONS = ("exit", "run exit")
NO_FINAL_LINE_FEED = " (no final line feed)"

VALUE_HEADER = re.compile(r"^== (exit|run exit) (.+)$")
TEXT_HEADER = re.compile(
    r"^== (stdout|stderr|files|gcc argv|C after prelude|C without prelude|"
    r"run stdout|run stderr)( \(no final line feed\))?$"
)

# Under the address sanitizer (run with allocator_may_return_null=1), an
# allocation that fails and that dodar survives, reporting that memory ran
# out, still leaves this warning on standard error. It is dropped, so that one
# expectation holds for every build.
SANITIZER_ALLOCATION_WARNING = re.compile(
    r"^==\d+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n", re.MULTILINE
)

DODAR_TIMEOUT = 600
SETUP_TIMEOUT = 60
RUN_TIMEOUT = 120


class CaseError(Exception):
    """A case that cannot be run as written (as opposed to one that fails)."""


def latin1(data):
    return data.decode("latin-1")


# ---------------------------------------------------------------------------
# The expectation format


def render_expectation(sections):
    """The text of an expectation file for a dict of section name -> text."""
    out = []
    for name in SECTIONS:
        value = sections.get(name)
        if name in VALUE_SECTIONS:
            if value is not None:
                out.append(f"== {name} {value}\n")
            continue
        if not value:
            continue
        ends_with_line_feed = value.endswith("\n")
        out.append(f"== {name}" + ("" if ends_with_line_feed else NO_FINAL_LINE_FEED) + "\n")
        lines = (value[:-1] if ends_with_line_feed else value).split("\n")
        for line in lines:
            # A line that could be read as a header or as an escape is escaped.
            if line.startswith("==") or line.startswith("\\"):
                line = "\\" + line
            out.append(line + "\n")
    return "".join(out)


def parse_expectation(text):
    """The dict of sections in an expectation file; raises CaseError."""
    sections = {}
    current = None  # (name, lines, ends_with_line_feed)

    def finish():
        if current is None:
            return
        name, lines, ends_with_line_feed = current
        if name in VALUE_SECTIONS:
            if lines:
                raise CaseError(f"section '{name}' takes no text lines")
            return
        value = "\n".join(lines)
        if ends_with_line_feed and lines:
            value += "\n"
        sections[name] = value

    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        value_header = VALUE_HEADER.match(line)
        text_header = TEXT_HEADER.match(line)
        if value_header or text_header:
            finish()
            name = (value_header or text_header).group(1)
            if name in sections or (current and current[0] == name):
                raise CaseError(f"line {number}: section '{name}' appears twice")
            if value_header:
                sections[name] = value_header.group(2)
                current = (name, [], True)
            else:
                current = (name, [], text_header.group(2) is None)
            continue
        if line.startswith("=="):
            raise CaseError(f"line {number}: unknown section header {line!r}")
        if current is None:
            raise CaseError(f"line {number}: text before the first section header")
        if line.startswith("\\"):
            line = line[1:]
        current[1].append(line)
    finish()
    return sections


def normalise(sections):
    """Missing exit means 0; empty text sections mean the same as absent ones."""
    result = {name: value for name, value in sections.items() if value not in (None, "")}
    result.setdefault("exit", "0")
    return result


def parse_args_file(data):
    """One argument per line; an empty file gives no argument at all."""
    if data == "":
        return []
    if data.endswith("\n"):
        data = data[:-1]
    return data.split("\n")


# ---------------------------------------------------------------------------
# Folder snapshots, for the files a run leaves behind


def snapshot(folder):
    """Path relative to `folder` -> (kind, fingerprint, executable). Paths are
    walked as bytes, so that every file name comes out exactly."""
    entries = {}
    root = os.fsencode(folder)
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(top, name)
            relative = latin1(os.path.relpath(full, root))
            info = os.lstat(full)
            if stat.S_ISLNK(info.st_mode):
                entries[relative] = ("link", latin1(os.readlink(full)), False)
            elif stat.S_ISDIR(info.st_mode):
                entries[relative] = ("dir", None, False)
            elif stat.S_ISREG(info.st_mode):
                with open(full, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
                entries[relative] = ("file", digest, bool(info.st_mode & stat.S_IXUSR))
            else:
                entries[relative] = ("other", None, False)
    return entries


def describe_files(before, after):
    """The `files` section: new entries, and inputs that changed or vanished."""
    lines = []
    for path in sorted(set(before) | set(after)):
        old, new = before.get(path), after.get(path)
        if old is None:
            kind, fingerprint, _ = new
            suffix = "/" if kind == "dir" else f" -> {fingerprint}" if kind == "link" else ""
            lines.append(path + suffix)
        elif new is None:
            lines.append(path + " (removed)")
        elif old[:2] != new[:2]:
            lines.append(path + " (changed)")
    return "".join(line + "\n" for line in lines)


def new_executables(before, after):
    return sorted(
        path
        for path, (kind, _, executable) in after.items()
        if path not in before and kind == "file" and executable
    )


# ---------------------------------------------------------------------------
# The gcc that a case sees

FAKE_GCC = """\
#!{python}
# gcc as seen by a golden case: records its arguments, runs the case's shell
# lines, then acts as told.
import os, shutil, signal, subprocess, sys
record = {record!r}
arguments = sys.argv[1:]
with open(os.path.join(record, "argv"), "wb") as f:
    f.write(b"".join(os.fsencode(a) + b"\\n" for a in arguments))
script = {script!r}
if script:
    command = [b"/bin/sh", b"-e", b"-c", script, b"gcc"] + [os.fsencode(a) for a in arguments]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0:
        with open(os.path.join(record, "script-failed"), "wb") as f:
            f.write(done.stderr)
mode = {mode!r}
if mode == "kill":
    os.kill(os.getpid(), signal.SIGKILL)
if mode == "record":
    sys.exit({status})
if mode == "record-c" and arguments:
    shutil.copyfile(arguments[0], os.path.join(record, "c-file"))
os.environ["PATH"] = {path!r}
os.execv({gcc!r}, [{gcc!r}] + arguments + ["-Werror"])
"""


def gcc_mode(case):
    """(mode, status, script) from the case's .gcc file: the behaviour on its
    first line, and the shell lines after it; ("real", 0, b"") without one."""
    if not case.has(".gcc"):
        return "real", 0, b""
    first, _, script = case.path(".gcc").read_bytes().partition(b"\n")
    words = latin1(first).split()
    mode, status = gcc_behaviour(case, words)
    return mode, status, script


def gcc_behaviour(case, words):
    if words == ["real"] or not words:
        return "real", 0
    if len(words) == 2 and words[0] == "record" and words[1].isdigit():
        return "record", int(words[1])
    if words in (["record-c"], ["kill"], ["missing"]):
        return words[0], 0
    raise CaseError(f"unknown gcc behaviour {' '.join(words)!r} in {case.label}.gcc")


def install_gcc(case, config, root, mode, status, script):
    """Writes the fake gcc and returns the search path dodar runs with."""
    if mode == "missing":
        if script.strip():
            raise CaseError(f"{case.label}.gcc: a missing gcc runs no shell lines")
        empty = root / "empty"
        empty.mkdir()
        return str(empty)
    if mode != "record" and mode != "kill" and config.real_gcc is None:
        raise CaseError("no gcc found on the search path of the test runner")
    bin_dir = root / "bin"
    bin_dir.mkdir()
    program = bin_dir / "gcc"
    program.write_text(
        FAKE_GCC.format(
            python=sys.executable,
            record=str(root / "record"),
            mode=mode,
            status=status,
            script=script,
            path=config.base_path,
            gcc=config.real_gcc or "",
        )
    )
    program.chmod(0o755)
    return str(bin_dir) + os.pathsep + config.base_path


# ---------------------------------------------------------------------------
# Cases


class Case:
    def __init__(self, folder, name):
        self.folder = Path(folder)
        self.name = name
        self.label = f"{self.folder.name}/{name}"

    def path(self, suffix):
        return self.folder / (self.name + suffix)

    def has(self, suffix):
        return self.path(suffix).is_file()

    def read(self, suffix):
        return latin1(self.path(suffix).read_bytes())


def exit_text(returncode):
    return str(returncode) if returncode >= 0 else f"signal {-returncode}"


def run_case(case, config):
    """The case's observed sections (a dict), or raises CaseError."""
    root = Path(tempfile.mkdtemp(prefix="dodar-golden-"))
    try:
        work = root / "work"
        work.mkdir()
        (root / "record").mkdir()
        if case.has(".kog"):
            shutil.copyfile(case.path(".kog"), work / (case.name + ".kog"))

        environment = dict(config.base_environment)
        if case.has(".setup"):
            setup = subprocess.run(
                [b"/bin/sh", b"-e", b"-c", case.path(".setup").read_bytes()],
                cwd=work,
                env=dict(environment, CASE_DIR=str(case.folder)),
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=SETUP_TIMEOUT,
            )
            if setup.returncode != 0:
                raise CaseError(f"setup failed: {latin1(setup.stderr).strip()}")

        if case.has(".args"):
            arguments = parse_args_file(case.read(".args"))
        else:
            arguments = [case.name + ".kog"]

        mode, status, script = gcc_mode(case)
        environment["PATH"] = install_gcc(case, config, root, mode, status, script)

        before = snapshot(work)
        try:
            dodar = subprocess.run(
                [os.fsencode(config.dodar)] + [a.encode("latin-1") for a in arguments],
                cwd=work,
                env=environment,
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=config.timeout,
            )
        except subprocess.TimeoutExpired:
            raise CaseError(f"dodar did not end within {config.timeout} seconds")
        after = snapshot(work)
        script_failure = root / "record" / "script-failed"
        if script_failure.exists():
            raise CaseError(f"gcc's shell lines failed: {latin1(script_failure.read_bytes()).strip()}")

        sections = {
            "exit": exit_text(dodar.returncode),
            "stdout": latin1(dodar.stdout),
            "stderr": SANITIZER_ALLOCATION_WARNING.sub("", latin1(dodar.stderr)),
            "files": describe_files(before, after),
        }
        argv_file = root / "record" / "argv"
        if argv_file.exists():
            sections["gcc argv"] = latin1(argv_file.read_bytes())
        c_file = root / "record" / "c-file"
        if c_file.exists():
            c_text = latin1(c_file.read_bytes())
            if config.prelude is None:
                raise CaseError(f"no prelude at {config.prelude_path} to compare the C text with")
            if c_text.startswith(config.prelude):
                sections["C after prelude"] = c_text[len(config.prelude):]
            else:
                sections["C without prelude"] = c_text

        if case.has(".stdin"):
            executables = new_executables(before, after)
            if len(executables) > 1:
                raise CaseError(f"more than one new executable: {', '.join(executables)}")
            if executables:
                sections.update(run_executable(work, executables[0], case, config))
        return sections
    finally:
        shutil.rmtree(root, ignore_errors=True)


def run_environment(case, base):
    """`base` with the variables of the case's .env file (NAME=VALUE a line)."""
    environment = dict(base)
    if case.has(".env"):
        for line in case.read(".env").splitlines():
            name, equals, value = line.partition("=")
            if not name or not equals:
                raise CaseError(f"{case.label}.env: expected NAME=VALUE, found {line!r}")
            environment[name] = value
    return environment


def run_executable(work, executable, case, config):
    with open(case.path(".stdin"), "rb") as stdin:
        try:
            run = subprocess.run(
                [os.path.join(os.fsencode(work), executable.encode("latin-1"))],
                cwd=work,
                env=run_environment(case, config.base_environment),
                stdin=stdin,
                capture_output=True,
                timeout=RUN_TIMEOUT,
            )
        except subprocess.TimeoutExpired:
            raise CaseError(f"{executable} did not end within {RUN_TIMEOUT} seconds")
    return {
        "run exit": exit_text(run.returncode),
        "run stdout": latin1(run.stdout),
        "run stderr": latin1(run.stderr),
    }


def check_case(case, config):
    """(outcome, report): outcome is 'pass', 'fail' or 'updated'."""
    try:
        actual_text = render_expectation(normalise(run_case(case, config)))
        expected_path = case.path(".expected")
        if expected_path.is_file():
            expected_text = render_expectation(normalise(parse_expectation(case.read(".expected"))))
        else:
            expected_text = None
    except CaseError as error:
        return "fail", f"ERROR {case.label}: {error}\n"
    except Exception:  # A fault in the runner itself: show where.
        return "fail", f"ERROR {case.label}:\n{traceback.format_exc()}"

    missing = f"FAIL {case.label}: no {case.name}.expected; actual:\n{actual_text}"
    return verdict(case.label, expected_text, actual_text, expected_path, config.update,
                   f"{case.label}.expected", f"{case.label} (actual)", missing)


def check_all(check, cases, jobs, counts):
    """Runs `check` (a case to an outcome and a text) on every case, `jobs` at a
    time, printing each text whole as it comes and counting the outcomes."""
    lock = threading.Lock()

    def report(case):
        outcome, text = check(case)
        with lock:
            counts[outcome] += 1
            if text:
                sys.stdout.buffer.write(text.encode("latin-1"))
                sys.stdout.flush()

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        list(pool.map(report, cases))


def verdict(label, expected_text, actual_text, expected_path, update, fromfile, tofile,
            missing=None):
    """(outcome, report) for one case's expected and actual texts: a pass, or
    the diff, after rewriting the expectation when `update` is set. `missing`
    is the report for a case without expectation, if it needs its own."""
    if actual_text == expected_text:
        return "pass", ""
    diff = "".join(
        difflib.unified_diff(
            (expected_text or "").splitlines(keepends=True),
            actual_text.splitlines(keepends=True),
            fromfile=fromfile,
            tofile=tofile,
        )
    )
    if update:
        expected_path.write_bytes(actual_text.encode("latin-1"))
        return "updated", f"UPDATED {label}\n{diff}"
    if expected_text is None and missing is not None:
        return "fail", missing
    return "fail", f"FAIL {label}\n{diff}"


# ---------------------------------------------------------------------------
# Finding the cases


def cases_in_group(folder):
    names = set()
    for entry in folder.iterdir():
        for suffix in DEFINING_SUFFIXES:
            if entry.is_file() and entry.name.endswith(suffix) and len(entry.name) > len(suffix):
                names.add(entry.name[: -len(suffix)])
    return [Case(folder, name) for name in sorted(names)]


def strip_case_suffix(name):
    for suffix in CASE_SUFFIXES:
        if name.endswith(suffix):
            return name[: -len(suffix)]
    return name


def select_cases(cases_root, selectors):
    """Every case, or those of the named groups, cases or paths."""
    groups = sorted(p for p in cases_root.iterdir() if p.is_dir())
    if not selectors:
        return [case for group in groups for case in cases_in_group(group)]
    selected = []
    for selector in selectors:
        path = Path(selector)
        if not path.exists():
            path = cases_root / selector
        path = path.resolve()
        if path.is_dir():
            if path == cases_root.resolve():
                selected += [case for group in groups for case in cases_in_group(group)]
            elif path.parent == cases_root.resolve():
                selected += cases_in_group(path)
            else:
                raise SystemExit(f"{selector}: not a case folder under {cases_root}")
        else:
            name = strip_case_suffix(path.name)
            if path.parent.parent != cases_root.resolve() or not any(
                (path.parent / (name + suffix)).is_file() for suffix in DEFINING_SUFFIXES
            ):
                raise SystemExit(f"{selector}: no such case under {cases_root}")
            selected.append(Case(path.parent, name))
    unique = {case.label: case for case in selected}
    return [unique[label] for label in sorted(unique)]


# ---------------------------------------------------------------------------


class Config:
    def __init__(self, options):
        self.dodar = os.path.abspath(options.dodar)
        self.update = options.update
        self.timeout = options.timeout
        self.base_path = os.environ.get("PATH", os.defpath)
        self.real_gcc = shutil.which("gcc")
        self.prelude_path = Path(options.prelude)
        self.prelude = (
            latin1(self.prelude_path.read_bytes()) if self.prelude_path.is_file() else None
        )
        # The C locale keeps gcc's messages in plain ASCII quotes.
        self.base_environment = dict(os.environ, LC_ALL="C")
        self.base_environment.pop("GCC_COLORS", None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    parser.add_argument("--cases", default=str(REPO / "tests" / "cases"), help="the cases folder")
    parser.add_argument(
        "--prelude", default=str(REPO / "backend" / "prelude.c"), help="the simulator prelude"
    )
    parser.add_argument("--update", action="store_true", help="rewrite expectations that differ")
    parser.add_argument("--jobs", type=int, default=2, help="cases run at once (default 2)")
    parser.add_argument("--timeout", type=int, default=DODAR_TIMEOUT, help="seconds per dodar run")
    parser.add_argument(
        "selectors", nargs="*", help="groups (cmdline), cases (cmdline/missing_source) or paths"
    )
    options = parser.parse_args()

    config = Config(options)
    if not os.access(config.dodar, os.X_OK):
        raise SystemExit(f"{options.dodar}: not an executable")
    cases = select_cases(Path(options.cases), options.selectors)
    if not cases:
        raise SystemExit("no case selected")

    counts = {"pass": 0, "fail": 0, "updated": 0}
    check_all(lambda case: check_case(case, config), cases, options.jobs, counts)

    if counts["updated"]:
        print(f"updated {counts['updated']} expectation(s); review the differences above")
    print(f"golden: {counts['pass'] + counts['updated']} passed, {counts['fail']} failed")
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
