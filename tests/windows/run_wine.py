#!/usr/bin/env python3
"""Golden-file tests of dodar.exe under Wine.

Runs the cases of tests/cases/, the examples and the Windows cases beside
this file against the cross-built dodar.exe, with the gcc.exe fixture
(fake_gcc.c) on the Windows search path and the MinGW C compiler behind it,
so that every produced simulator is a Windows program that runs under Wine
too. The case format, the expectation files and most of the machinery are
those of the tests/golden package; this script adds only what Windows changes:

- one Wine prefix for the whole run, in a temporary folder, with a
  persistent wineserver booted once (without it every captured run waits
  seconds for Wine's helper processes);
- outputs compare modulo text mode: CR LF reads as LF in dodar's and the
  simulator's streams and in the C file, which must use CR LF throughout;
- the system's descriptions in I/O failure reports are not compared (Wine's
  and Windows' differ): "x: openFile: does not exist (...)" compares as
  "x: openFile: does not exist";
- the compiler names the executable "NAME.exe", listed as NAME;
- dodar's own Windows path, by which Wine starts it, reads back as "dodar",
  the name a user starts it by, in the commands it shows, and the playground page it
  finds in this tree from there as the name it shows without a folder;
- in a Windows case's args, "{work}" stands for the case folder's Windows
  path ("Z:\\tmp\\...\\work"), and that path reads back as "{work}" wherever
  it shows, in the C text with its backslashes doubled as well;
- tests/windows/overrides/<group>/<name>.expected, when present, replaces a
  shared case's expectation where Windows rightly differs (a "\\" in a name
  separates folders there, a quote is no part of a file name);
- tests/windows/skipped names the shared cases that cannot be posed on
  Windows at all, each with the reason.

Usage: run_wine.py --dodar DODAR.EXE --gcc-fixture GCC.EXE
                   [--unit-test PLATFORM_WINDOWS_TEST.EXE] [--update] [--jobs N] [TEXT ...]
--unit-test runs that GoogleTest program under Wine first; TEXT selects the
cases whose label holds it ("windows/", "cmdline/gcc"); --update rewrites the
expectations of the Windows cases only, without the system's descriptions.
The closing line counts the cases: "windows: N passed, N failed, N skipped".
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]

sys.path.insert(0, str(REPO / "tests"))

from golden import case_file, runner  # noqa: E402

WINE_BOOT_TIMEOUT = 300
# The report line of an I/O failure: everything before the description.
IO_FAILURE = re.compile(
    r"^(.*(?:openFile|writeFile|closeFile|runProcess|waitForProcess|DeleteFile): [a-z ]+) \(.*\)$"
)


def first_program(*candidates):
    for candidate in candidates:
        found = shutil.which(candidate) if "/" not in candidate else candidate
        if found and os.access(found, os.X_OK):
            return found
    raise SystemExit(f"none of {', '.join(candidates)} is installed")


def windows_path(unix_path):
    """The path as Wine's drive Z: (the Unix root) shows it."""
    return "Z:" + str(unix_path).replace("/", "\\")


def crlf_to_lf(text):
    return text.replace("\r\n", "\n")


def without_descriptions(text):
    return "".join(
        IO_FAILURE.sub(r"\1", line[:-1]) + "\n" if line.endswith("\n") else IO_FAILURE.sub(r"\1", line)
        for line in text.splitlines(keepends=True)
    )


class Wine:
    """A private prefix and its persistent wineserver, for one run."""

    def __init__(self):
        self.loader = first_program("wine64", "/usr/lib/wine/wine64", "wine")
        self.server = first_program("wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver")
        self.prefix = Path(tempfile.mkdtemp(prefix="dodar-wine-"))
        self.environment = {
            key: value for key, value in os.environ.items() if not key.startswith("WINE")
        }
        self.environment.pop("DISPLAY", None)
        self.environment.pop("WAYLAND_DISPLAY", None)
        self.environment.update(
            WINEPREFIX=str(self.prefix),
            WINEDEBUG="-all",
            # No Mono or Gecko: they are not installed, and asking for them
            # would only cost time.
            WINEDLLOVERRIDES="mscoree,mshtml=",
            # Arguments and file names travel between Unix and Windows as UTF-8.
            LC_ALL="C.UTF-8",
        )
        self.environment.pop("GCC_COLORS", None)

    def boot(self):
        # The first boot of a new prefix, right after Wine is installed, now
        # and then fails (wineboot exits with 53); a second one on a new
        # prefix succeeds, so a failed boot is tried again twice.
        for attempt in range(3):
            subprocess.run(
                [self.server, "-p"],
                env=self.environment,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                check=True,
            )
            # Not captured: the helper processes that booting leaves running
            # would keep the pipes open.
            booted = subprocess.run(
                [self.loader, "wineboot", "--init"],
                env=self.environment,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                timeout=WINE_BOOT_TIMEOUT,
            )
            if booted.returncode == 0:
                return
            print(f"wineboot failed with status {booted.returncode} (attempt {attempt + 1})",
                  file=sys.stderr)
            subprocess.run([self.server, "-k"], env=self.environment, stdin=subprocess.DEVNULL)
            shutil.rmtree(self.prefix, ignore_errors=True)
            self.prefix.mkdir()
        raise SystemExit("Wine could not be booted")

    def shut_down(self):
        subprocess.run([self.server, "-k"], env=self.environment, stdin=subprocess.DEVNULL)
        shutil.rmtree(self.prefix, ignore_errors=True)


class Config:
    def __init__(self, options, wine):
        self.wine = wine
        self.dodar = os.path.abspath(options.dodar)
        self.fixture_dir = os.path.dirname(os.path.abspath(options.gcc_fixture))
        self.real_gcc = first_program(
            "x86_64-w64-mingw32-gcc", "x86_64-w64-mingw32-gcc-posix", "x86_64-w64-mingw32-gcc-win32"
        )
        self.update = options.update
        self.prelude = runner.latin1(runner.runtime_prelude(self.dodar))


def fixture_environment(config, root, mode, status, script):
    environment = dict(config.wine.environment)
    if script.strip():
        if mode == "missing":
            raise case_file.CaseError("a missing gcc runs no shell lines")
        # The lines' own output is kept for the report of a failing line.
        log = shlex.quote(str(root / "script.log")).encode()
        (root / "script.sh").write_bytes(b"exec </dev/null >" + log + b" 2>&1\n" + script)
        environment["DODAR_FAKE_GCC_SCRIPT"] = str(root / "script.sh")
    if mode == "missing":
        (root / "empty").mkdir()
        environment["WINEPATH"] = windows_path(root / "empty")
    else:
        environment["WINEPATH"] = windows_path(config.fixture_dir)
    environment["DODAR_FAKE_GCC"] = f"record {status}" if mode == "record" else mode
    environment["DODAR_FAKE_GCC_RECORD"] = windows_path(root / "record")
    environment["DODAR_FAKE_GCC_REAL"] = config.real_gcc
    return environment


def run_case(case, config):
    """The case's observed sections, normalised as described above."""
    with runner.case_folder("dodar-wine-case-") as root:
        work = root / "work"
        work_windows = windows_path(work)
        runner.prepare_folder(case, work, dict(os.environ))
        arguments = [a.replace("{work}", work_windows) for a in runner.dodar_arguments(case)]
        mode, status, script = runner.gcc_behaviour(case)
        environment = fixture_environment(config, root, mode, status, script)

        # dodar reads the worlds itself when it runs the program.
        stdin = root / "stdin"
        stdin.write_bytes(case.inputs.get("stdin", "").encode("latin-1"))
        before = runner.snapshot(work)
        try:
            with open(stdin, "rb") as stdin_file:
                dodar = subprocess.run(
                    [config.wine.loader, config.dodar] + [a.encode("latin-1") for a in arguments],
                    cwd=work,
                    env=environment,
                    stdin=stdin_file,
                    capture_output=True,
                    timeout=runner.DODAR_TIMEOUT,
                )
        except subprocess.TimeoutExpired:
            raise case_file.CaseError(f"dodar did not end within {runner.DODAR_TIMEOUT} seconds")
        after = runner.snapshot(work)
        if (root / "record" / "script-failed").exists():
            log = runner.latin1((root / "script.log").read_bytes()).strip()
            raise case_file.CaseError(f"gcc's shell lines failed: {log}")

        # The commands dodar shows name it as it was started: Wine starts it
        # by its Windows path, a user by "dodar".
        dodar_windows = windows_path(config.dodar)

        def as_seen(data):
            text = crlf_to_lf(runner.latin1(data))
            # As a shell word, in JSON (a shell word there too), and as it is.
            text = text.replace(f"'{dodar_windows}'", "dodar")
            json_windows = dodar_windows.replace("\\", "\\\\")
            text = text.replace(f"'{json_windows}'", "dodar")
            text = text.replace(json_windows, "dodar")
            text = text.replace(dodar_windows, "dodar")
            text = text.replace(windows_path(REPO / "build-wasm" / "zevarev-playground.html"),
                                "zevarev-playground.html")
            return text.replace(work_windows.replace("\\", "\\\\"), "{work}").replace(
                work_windows, "{work}"
            )

        files = runner.describe_files(before, after)
        if mode != "record":
            files = re.sub(r"\.exe$", "", files, flags=re.MULTILINE)
        sections = {
            "exit": runner.exit_text(dodar.returncode),
            "stdout": as_seen(dodar.stdout),
            "stderr": as_seen(dodar.stderr),
            "files": files,
        }
        argv_file = root / "record" / "argv"
        if argv_file.exists():
            sections["gcc argv"] = as_seen(argv_file.read_bytes())
        c_file = root / "record" / "c-file"
        if c_file.exists():
            c_bytes = c_file.read_bytes()
            if c_bytes.count(b"\n") != c_bytes.count(b"\r\n"):
                raise case_file.CaseError("the C file has line feeds without a carriage return")
            sections.update(runner.c_sections(as_seen(c_bytes), config.prelude))

        if "stdin" in case.inputs:
            made = runner.new_executable(before, after)
            if made:
                # Listed names are bytes read as Latin-1; they go back as bytes.
                executable = os.path.join(os.fsencode(work), made.encode("latin-1"))
                simulator = run_simulator([executable], stdin, case, config, work)
                sections.update(simulator_sections(simulator))
                if "args" not in case.inputs:
                    # dodar --run writes what the simulator writes, byte for
                    # byte, carriage returns included.
                    interpreted = run_simulator(
                        [config.dodar, b"--run", (case.name + ".kog").encode("latin-1")],
                        stdin, case, config, work)
                    if interpreted != simulator:
                        raise case_file.CaseError(
                            f"dodar --run disagrees with the simulator: {interpreted!r} "
                            f"against {simulator!r}")
        return sections


def run_simulator(argv, stdin_path, case, config, work):
    """(status, standard output, standard error) of a program that runs a
    robot, as bytes."""
    with open(stdin_path, "rb") as stdin:
        try:
            run = subprocess.run(
                [config.wine.loader, *argv],
                cwd=work,
                env=runner.run_environment(case, config.wine.environment),
                stdin=stdin,
                capture_output=True,
                timeout=runner.RUN_TIMEOUT,
            )
        except subprocess.TimeoutExpired:
            raise case_file.CaseError(f"{argv[0]} did not end within {runner.RUN_TIMEOUT} seconds")
    return run.returncode, run.stdout, run.stderr


def simulator_sections(run):
    status, out, err = run
    return {
        "run exit": runner.exit_text(status),
        "run stdout": crlf_to_lf(runner.latin1(out)),
        "run stderr": crlf_to_lf(runner.latin1(err)),
    }


def run_unit_test(program, wine):
    """Runs the GoogleTest program under Wine; True when every test passed."""
    folder = tempfile.mkdtemp(prefix="dodar-wine-unit-")
    try:
        run = subprocess.run(
            [wine.loader, os.path.abspath(program)],
            cwd=folder,
            env=dict(wine.environment, TEMP=windows_path(folder), TMP=windows_path(folder)),
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=runner.DODAR_TIMEOUT,
        )
    except subprocess.TimeoutExpired:
        print(f"ERROR {os.path.basename(program)}: did not end within {runner.DODAR_TIMEOUT} seconds")
        return False
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    output = crlf_to_lf(run.stdout.decode("utf-8", "replace") + run.stderr.decode("utf-8", "replace"))
    if run.returncode != 0:
        print(f"FAIL {os.path.basename(program)} (exit {run.returncode})\n{output}")
        return False
    summary = [line for line in output.splitlines() if line.startswith("[  PASSED  ]")]
    print(f"{os.path.basename(program)}: {summary[-1] if summary else 'passed'}")
    return True


def comparable(sections):
    sections = case_file.normalise(sections)
    # dodar reports an unreadable program on standard output, and an
    # unreadable cases file on standard error.
    for stream in ("stdout", "stderr"):
        if stream in sections:
            sections[stream] = without_descriptions(sections[stream])
    return case_file.render_expectation(sections)


def check_case(case, override, updatable, config):
    """(outcome, report): outcome is 'pass', 'fail' or 'updated'. `override`
    is the path of an expectation that replaces the case's own, or None."""
    note = ""
    try:
        actual_text = comparable(run_case(case, config))
        if "runProcess: failed" in actual_text:
            # Wine now and then fails to start a child under load, where
            # Windows would not; a second try tells that apart from a fault.
            note = f"RETRY {case.label}: Wine could not start gcc\n"
            actual_text = comparable(run_case(case, config))
        if override is not None:
            expected = case_file.parse_expectation(runner.latin1(override.read_bytes()))
        else:
            expected = case.expected_sections()
        expected_text = None if expected is None else comparable(expected)
    except case_file.CaseError as error:
        return "fail", f"ERROR {case.label}: {error}\n"
    except Exception:  # A fault in the runner itself: show where.
        return "fail", f"ERROR {case.label}:\n{traceback.format_exc()}"
    source = override if override is not None else case.file
    outcome, text = runner.verdict(case.label, expected_text, actual_text, case.write_expectation,
                                   config.update and updatable, str(source.relative_to(REPO)),
                                   f"{case.label} (actual under Wine)")
    return outcome, note + text


def skipped_cases():
    """The labels listed in tests/windows/skipped ("group/name  reason")."""
    labels = set()
    for line in (HERE / "skipped").read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            labels.add(line.split()[0])
    return labels


def all_cases():
    """(case, expectation path, updatable) for every case of the run, and the
    number of shared cases skipped."""
    found = []
    skipped = skipped_cases()
    skips = 0
    for group in sorted(p for p in (REPO / "tests" / "cases").iterdir() if p.is_dir()):
        for case in runner.cases_in_group(group):
            if case.label in skipped:
                skips += 1
                continue
            override = HERE / "overrides" / group.name / (case.name + ".expected")
            found.append((case, override if override.is_file() else None, False))
    for case in runner.cases_in_group(REPO / "examples"):
        found.append((case, None, False))
    for group in sorted(p for p in (HERE / "cases").iterdir() if p.is_dir()):
        for case in runner.cases_in_group(group):
            found.append((case, None, True))
    return found, skips


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar.exe to test")
    parser.add_argument("--gcc-fixture", required=True, help="the gcc.exe built from fake_gcc.c")
    parser.add_argument("--unit-test", help="platform_windows_test.exe, run first when given")
    parser.add_argument("--update", action="store_true", help="rewrite Windows expectations that differ")
    parser.add_argument("--jobs", type=int, default=2, help="cases run at once (default 2)")
    parser.add_argument("selectors", nargs="*", help="only the cases whose label contains one of these")
    options = parser.parse_args()

    cases, skips = all_cases()
    if options.selectors:
        cases = [c for c in cases if any(s in c[0].label for s in options.selectors)]
    if not cases:
        raise SystemExit("no case selected")

    wine = Wine()
    counts = {"pass": 0, "fail": 0, "updated": 0}
    try:
        wine.boot()
        config = Config(options, wine)
        if options.unit_test and not options.selectors:
            counts["pass" if run_unit_test(options.unit_test, wine) else "fail"] += 1

        runner.check_all(lambda entry: check_case(*entry, config), cases, options.jobs, counts)
    finally:
        wine.shut_down()

    if counts["updated"]:
        print(f"updated {counts['updated']} expectation(s); review the differences above")
    print(
        f"windows: {counts['pass'] + counts['updated']} passed, {counts['fail']} failed, "
        f"{skips} skipped"
    )
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
