"""Running golden cases: each case runs the dodar executable once in a fresh
temporary folder, with the stand-in gcc first on the search path, and
everything observable (exit status, both streams, the files left behind, the
arguments gcc received, the C text it was given, and the behaviour of the
produced simulator) is compared with the case's expectation. With `update`,
an expectation that differs is rewritten, after its difference is printed
for review.

Standard library only; every text is handled as bytes decoded as Latin-1,
so that the expectations hold exact bytes.
"""

import concurrent.futures
import contextlib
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

from . import fake_gcc
from .case_file import (
    CaseError,
    normalise,
    parse_args,
    parse_case,
    parse_env,
    parse_expectation,
    render_case,
    render_expectation,
)

REPO = Path(__file__).resolve().parents[2]
CASE_SUFFIX = ".case"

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


def runtime_prelude(dodar, repo=REPO):
    """The simulator prelude as the build joins it: the runtime's pieces in
    the order that runtime/prelude_pieces.txt gives, a piece that the build
    makes (run_kinds.c, run_operations.c) read from the build of `dodar` (its runtime/ folder
    beside it)."""
    folder = Path(repo) / "runtime"
    made = Path(dodar).resolve().parent / "runtime"
    names = [line for line in (folder / "prelude_pieces.txt").read_text().splitlines()
             if line and not line.startswith("#")]
    return b"".join((folder / name if (folder / name).exists() else made / name).read_bytes()
                    for name in names)


def latin1(data):
    return data.decode("latin-1")


# ---------------------------------------------------------------------------
# Cases


class Case:
    """A case file, `<folder>/<name>.case`: its inputs and its expectation.
    `file` is the file that holds the expectation."""

    def __init__(self, path):
        self.file = Path(path)
        self.folder = self.file.parent
        self.name = self.file.name[: -len(CASE_SUFFIX)]
        self.label = f"{self.folder.name}/{self.name}"
        try:
            self.inputs, self.expectation = parse_case(latin1(self.file.read_bytes()))
        except CaseError as error:
            raise CaseError(f"{self.file}: {error}")

    def expected_sections(self):
        """The expectation's sections, or None when the case has none yet."""
        return self.expectation

    def expected_text(self):
        """The expectation as the runner writes it, or None without one."""
        sections = self.expected_sections()
        return None if sections is None else render_expectation(normalise(sections))

    def write_expectation(self, text):
        """Rewrites the case with the expectation `text` after its inputs."""
        self.file.write_bytes(
            render_case(self.inputs, parse_expectation(text)).encode("latin-1")
        )


class Example(Case):
    """An example program of examples/: `<name>.kog`, the worlds it reads,
    `<name>.stdin`, and what it prints, `<name>.expected`. Users read these
    files one by one, so they stay apart."""

    def __init__(self, folder, name):
        self.folder = Path(folder)
        self.name = name
        self.label = f"{self.folder.name}/{name}"
        self.inputs = {"source": latin1((self.folder / (name + ".kog")).read_bytes())}
        stdin = self.folder / (name + ".stdin")
        if stdin.is_file():
            self.inputs["stdin"] = latin1(stdin.read_bytes())
        # The file that holds the expectation.
        self.file = self.folder / (name + ".expected")

    def expected_sections(self):
        if not self.file.is_file():
            return None
        return parse_expectation(latin1(self.file.read_bytes()))

    def write_expectation(self, text):
        self.file.write_bytes(text.encode("latin-1"))


def cases_in_group(folder):
    """The cases of one folder: its case files, or in examples/ the programs."""
    folder = Path(folder)
    files = sorted(p for p in folder.iterdir() if p.is_file() and p.name.endswith(CASE_SUFFIX))
    if files:
        return [Case(p) for p in files]
    names = sorted(p.name[:-4] for p in folder.iterdir() if p.is_file() and p.name.endswith(".kog"))
    return [Example(folder, name) for name in names]


def select_cases(cases_root, selectors):
    """Every case, or those of the named groups, cases or paths."""
    cases_root = Path(cases_root)
    groups = sorted(p for p in cases_root.iterdir() if p.is_dir())
    if not selectors:
        return [case for group in groups for case in cases_in_group(group)]
    selected = []
    for selector in selectors:
        path = Path(selector)
        if not path.exists():
            path = cases_root / selector
            if not path.exists():
                path = cases_root / (selector + CASE_SUFFIX)
        path = path.resolve()
        if path.is_dir():
            if path == cases_root.resolve():
                selected += [case for group in groups for case in cases_in_group(group)]
            elif path.parent == cases_root.resolve():
                selected += cases_in_group(path)
            else:
                raise SystemExit(f"{selector}: not a case folder under {cases_root}")
        else:
            group = path.parent
            stem = path.name[: -len(path.suffix)] if path.suffix else path.name
            found = [c for c in cases_in_group(group) if c.name == stem] if group.is_dir() else []
            if group.parent != cases_root.resolve() or not found:
                raise SystemExit(f"{selector}: no such case under {cases_root}")
            selected += found
    unique = {case.label: case for case in selected}
    return [unique[label] for label in sorted(unique)]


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
# Running a case


def exit_text(returncode):
    return str(returncode) if returncode >= 0 else f"signal {-returncode}"


def gcc_behaviour(case):
    """(mode, status, shell lines) of the case's `gcc` section."""
    try:
        return fake_gcc.behaviour_of(case.inputs.get("gcc"))
    except ValueError as error:
        raise CaseError(f"{case.label}: {error}")


def dodar_arguments(case):
    if "args" in case.inputs:
        return parse_args(case.inputs["args"])
    return [case.name + ".kog"]


def prepare_folder(case, work, environment):
    """Copies the source into the empty folder `work` and runs the setup."""
    if "source" in case.inputs:
        (work / (case.name + ".kog")).write_bytes(case.inputs["source"].encode("latin-1"))
    if "setup" in case.inputs:
        setup = subprocess.run(
            [b"/bin/sh", b"-e", b"-c", case.inputs["setup"].encode("latin-1")],
            cwd=work,
            env=dict(environment, CASE_DIR=str(case.folder)),
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=SETUP_TIMEOUT,
        )
        if setup.returncode != 0:
            raise CaseError(f"setup failed: {latin1(setup.stderr).strip()}")


@contextlib.contextmanager
def case_folder(prefix):
    """A scratch folder for one case, removed afterwards: `work` in it is where
    dodar runs, `record` where the stand-in gcc keeps what it saw."""
    root = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        (root / "work").mkdir()
        (root / "record").mkdir()
        yield root
    finally:
        shutil.rmtree(root, ignore_errors=True)


def c_sections(c_text, prelude):
    """The section that shows the C file: the text after the prelude (for a C
    file whose name the prelude cannot include itself by, after the prelude
    with its self-include off), or the whole text when it starts with
    neither."""
    if c_text.startswith(prelude):
        return {"C after prelude": c_text[len(prelude):]}
    without = prelude.replace("#define ZEVAREV_SELF_INCLUDE 1", "#define ZEVAREV_SELF_INCLUDE 0", 1)
    if c_text.startswith(without):
        return {"C after prelude without self-include": c_text[len(without):]}
    return {"C without prelude": c_text}


def new_executable(before, after):
    """The one executable dodar made, or None; raises CaseError for more."""
    executables = new_executables(before, after)
    if len(executables) > 1:
        raise CaseError(f"more than one new executable: {', '.join(executables)}")
    return executables[0] if executables else None


def run_case(case, config):
    """The case's observed sections (a dict), or raises CaseError."""
    with case_folder("dodar-golden-") as root:
        work = root / "work"
        environment = dict(config.base_environment)
        prepare_folder(case, work, environment)

        mode, status, script = gcc_behaviour(case)
        if mode not in ("record", "kill", "missing") and config.real_gcc is None:
            raise CaseError("no gcc found on the search path of the test runner")
        try:
            environment["PATH"], variables = fake_gcc.install(
                root, mode, status, script, config.base_path, config.real_gcc
            )
        except ValueError as error:
            raise CaseError(f"{case.label}: {error}")
        environment.update(variables)

        # dodar reads the worlds itself when it runs the program.
        stdin = root / "stdin"
        stdin.write_bytes(case.inputs.get("stdin", "").encode("latin-1"))
        before = snapshot(work)
        try:
            with open(stdin, "rb") as stdin_file:
                # Started by the name a user types, which the commands it
                # shows name.
                dodar = subprocess.run(
                    [b"dodar"] + [a.encode("latin-1") for a in dodar_arguments(case)],
                    executable=os.fsencode(config.dodar),
                    cwd=work,
                    env=environment,
                    stdin=stdin_file,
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
            sections.update(c_sections(c_text, config.prelude))

        if "stdin" in case.inputs:
            executable = new_executable(before, after)
            if executable:
                sections.update(
                    run_executable(work, executable, stdin,
                                   run_environment(case, config.base_environment))
                )
        if "args" not in case.inputs and "source" in case.inputs:
            check_other_actions(case, config, root, work, stdin, sections)
        return sections


def check_other_actions(case, config, root, work, stdin, sections):
    """`dodar --check` and `dodar --run` on the case's source must agree with
    its compilation: the same reports and status for a program that does not
    check, nothing for one that does, and for a program that ran, its run
    byte for byte. Neither may write a file or need gcc (the search path
    holds only an empty folder). Raises CaseError where they differ."""
    empty = root / "no-programs"
    empty.mkdir(exist_ok=True)
    environment = dict(run_environment(case, config.base_environment), PATH=str(empty))
    checked = "gcc argv" in sections
    refused = not checked and sections["exit"] == "1" and not sections["stdout"]

    def observe(action):
        before = snapshot(work)
        with open(stdin, "rb") as stdin_file:
            try:
                result = subprocess.run(
                    [os.fsencode(config.dodar), action, (case.name + ".kog").encode("latin-1")],
                    cwd=work, env=environment, stdin=stdin_file, capture_output=True,
                    timeout=config.timeout)
            except subprocess.TimeoutExpired:
                raise CaseError(f"dodar {action} did not end within {config.timeout} seconds")
        if snapshot(work) != before:
            raise CaseError(f"dodar {action} changed the folder: "
                            f"{describe_files(before, snapshot(work))}")
        return (exit_text(result.returncode), latin1(result.stdout),
                SANITIZER_ALLOCATION_WARNING.sub("", latin1(result.stderr)))

    def expect(action, expected, actual):
        if actual != expected:
            names = ("exit", "stdout", "stderr")
            diff = "".join(
                f"  {name}: expected {want!r}, got {got!r}\n"
                for name, want, got in zip(names, expected, actual) if want != got)
            raise CaseError(f"dodar {action} disagrees with the compilation:\n{diff}")

    if checked or refused:
        compiled = ("0", "", "") if checked else (sections["exit"], "", sections["stderr"])
        expect("--check", compiled, observe("--check"))
        if refused:
            expect("--run", compiled, observe("--run"))
    if "run exit" in sections:
        expect("--run", (sections["run exit"], sections["run stdout"], sections["run stderr"]),
               observe("--run"))


def run_environment(case, base):
    """`base` with the variables of the case's `env` section."""
    try:
        return dict(base, **parse_env(case.inputs.get("env", "")))
    except CaseError as error:
        raise CaseError(f"{case.label}: {error}")


def run_executable(work, executable, stdin_path, environment):
    """The run sections of the produced simulator on the file `stdin_path`."""
    with open(stdin_path, "rb") as stdin:
        try:
            run = subprocess.run(
                [os.path.join(os.fsencode(work), executable.encode("latin-1"))],
                cwd=work,
                env=environment,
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


# ---------------------------------------------------------------------------
# Verdicts


def check_case(case, config):
    """(outcome, report): outcome is 'pass', 'fail' or 'updated'."""
    try:
        actual_text = render_expectation(normalise(run_case(case, config)))
        expected_text = case.expected_text()
    except CaseError as error:
        return "fail", f"ERROR {case.label}: {error}\n"
    except Exception:  # A fault in the runner itself: show where.
        return "fail", f"ERROR {case.label}:\n{traceback.format_exc()}"

    missing = f"FAIL {case.label}: no expectation; actual:\n{actual_text}"
    return verdict(case.label, expected_text, actual_text, case.write_expectation, config.update,
                   f"{case.label} (expected)", f"{case.label} (actual)", missing)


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


def verdict(label, expected_text, actual_text, write, update, fromfile, tofile, missing=None):
    """(outcome, report) for one case's expected and actual texts: a pass, or
    the diff, after handing the actual text to `write` when `update` is set.
    `missing` is the report for a case without expectation, if it needs its
    own."""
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
        write(actual_text)
        return "updated", f"UPDATED {label}\n{diff}"
    if expected_text is None and missing is not None:
        return "fail", missing
    return "fail", f"FAIL {label}\n{diff}"


class Config:
    def __init__(self, dodar, update=False, timeout=DODAR_TIMEOUT,
                 prelude=None):
        self.dodar = os.path.abspath(dodar)
        self.update = update
        self.timeout = timeout
        self.base_path = os.environ.get("PATH", os.defpath)
        self.real_gcc = shutil.which("gcc")
        # The runtime's pieces, unless a file is named.
        self.prelude_path = Path(prelude) if prelude else REPO / "runtime"
        if prelude is None:
            self.prelude = latin1(runtime_prelude(self.dodar))
        else:
            self.prelude = (
                latin1(self.prelude_path.read_bytes()) if self.prelude_path.is_file() else None
            )
        # The C locale keeps gcc's messages in plain ASCII quotes.
        self.base_environment = dict(os.environ, LC_ALL="C")
        self.base_environment.pop("GCC_COLORS", None)
