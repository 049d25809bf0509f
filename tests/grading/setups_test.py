#!/usr/bin/env python3
"""The ready-made autograder setups of docs/grading, run as their services run them.

    setups_test.py --dodar build/dodar

Each setup runs in a scratch folder laid out as its service lays it out,
with the given dodar first on the PATH as plain `dodar`:

- Gradescope (its autograder documentation, gradescope-autograders.readthedocs.io):
  run_autograder in AUTOGRADER_ROOT with source/cases.txt, submission/ and
  results/; setup.sh with a stand-in apt-get that records what it is asked
  to install.
- PrairieLearn (prairielearn.readthedocs.io/en/latest/externalGrading/):
  run.sh in GRADE_ROOT with tests/cases.txt, student/ and results/, as the
  question's info.json names it.
- GitHub Classroom: the workflow is read (with PyYAML when it is installed,
  and by a reader of the plain block YAML it is written in, which must then
  agree), its grading steps must add up as the reporter reads them, and its
  commands run in a scratch checkout with a stand-in sudo and apt-get.

Every submission of one table goes through both autograders: one that
passes, one that fails, one that does not compile, names an attacker would
choose, none, two, a symbolic link, and a cases file with a mistake. Each
must leave exactly one results.json, of the format's fields (those of
formats_test.py), with the expected score, and no file of its own behind.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from formats_test import (GRADESCOPE_TEST, GRADESCOPE_TOP, PRAIRIELEARN_TEST,  # noqa: E402
                          PRAIRIELEARN_TOP, check_fields)

TREE = Path(__file__).resolve().parents[2]
GRADING = TREE / "docs" / "grading"
GRADESCOPE = GRADING / "gradescope"
PRAIRIELEARN = GRADING / "prairielearn"
QUESTION = PRAIRIELEARN / "questions" / "shiftRight"
CLASSROOM = GRADING / "github-classroom"

SOLUTION = (TREE / "examples" / "shift_right.kog").read_text()
STAY = "state main { return true; }\n"
BROKEN = "state main { call nowhere; }\n"
# A name that a careless script would run, split or take for an option.
HOSTILE = "-n $(touch pwned) `touch pwned` \"q\" 'q'\n;.kog"

# name: (files handed in, a link's name or None, whether the cases file has
# a mistake, Gradescope's score of 12, PrairieLearn's score or None for not
# gradable, a word the student must be told)
SUBMISSIONS = {
    "a solution": ({"robot.kog": SOLUTION}, None, False, 12, 1, "12 of 12"),
    "a program that fails": ({"robot.kog": STAY}, None, False, 1, 0.0833, "1 of 12"),
    "a program that does not compile": ({"robot.kog": BROKEN}, None, False, 0, None,
                                        "does not compile"),
    "a solution with a hostile name": ({HOSTILE: SOLUTION}, None, False, 12, 1, "12 of 12"),
    "a solution in a folder, beside a hidden one": (
        {"work/robot.kog": SOLUTION, ".git/old.kog": STAY, "notes.txt": "x"}, None, False,
        12, 1, "12 of 12"),
    "nothing": ({}, None, False, 0, None, "Hand in one file"),
    "no .kog file": ({"robot.txt": SOLUTION}, None, False, 0, None, "Hand in one file"),
    "two programs": ({"a.kog": SOLUTION, "b.kog": STAY}, None, False, 0, None, "only one"),
    "a symbolic link": ({}, "robot.kog", False, 0, None, "Hand in your program itself"),
    "a mistake in the cases file": ({"robot.kog": SOLUTION}, None, True, 0, None,
                                    "tell your teacher"),
}


def write_files(folder, files):
    for name, text in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def service_folder(work, cases_from, cases_at, mistake):
    """A fresh service root with the cases file at CASES_AT, a misspelt field
    added when MISTAKE."""
    root = work / "root"
    shutil.rmtree(root, ignore_errors=True)
    (root / cases_at).parent.mkdir(parents=True)
    (root / cases_at).write_text(cases_from.read_text() + ("finl: -\n" if mistake else ""))
    return root


def fresh_tmp(work):
    tmp = work / "tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    tmp.mkdir()
    return tmp


def run_grader(work, script, variable, cases_from, cases_at, student_at, submission):
    """Runs a grader script on one submission; returns (results, problems)."""
    files, link, mistake = submission[:3]
    root = service_folder(work, cases_from, cases_at, mistake)
    student = root / student_at
    student.mkdir(parents=True)
    write_files(student, files)
    if link:
        (work / "elsewhere.kog").write_text(SOLUTION)
        (student / link).symlink_to(work / "elsewhere.kog")
    tmp = fresh_tmp(work)
    environment = dict(os.environ, PATH=f"{work / 'bin'}{os.pathsep}{os.environ['PATH']}",
                       TMPDIR=str(tmp), **{variable: str(root)})
    done = subprocess.run([str(script)], cwd=root, env=environment, capture_output=True,
                          text=True, stdin=subprocess.DEVNULL)
    problems = []
    if done.returncode != 0:
        problems.append(f"status {done.returncode}: {done.stderr.strip()[:300]}")
    left = sorted(p.name for p in (root / "results").iterdir()) if (root / "results").is_dir() else []
    if left != ["results.json"]:
        problems.append(f"results/ holds {left}, not results.json alone")
    if list(tmp.iterdir()):
        problems.append("temporary files left behind")
    if list(work.rglob("pwned")):
        problems.append("a file name was run as a command")
    try:
        return json.loads((root / "results" / "results.json").read_text()), problems
    except (OSError, ValueError) as error:
        return None, problems + [f"no results.json of JSON: {error}"]


def check_gradescope_result(result, submission, failures, what):
    expected, told = submission[3], submission[5]
    check_fields(what, result, GRADESCOPE_TOP, failures)
    for test in result.get("tests", []):
        check_fields(f"{what}, test {test.get('name')!r}", test, GRADESCOPE_TEST, failures)
    if result.get("score") != expected:
        failures.append(f"{what}: score {result.get('score')}, not {expected}")
    if told not in result.get("output", ""):
        failures.append(f"{what}: the output does not say {told!r}: {result.get('output')!r}")


def check_prairielearn_result(result, submission, failures, what):
    expected, told = submission[4], submission[5]
    check_fields(what, result, PRAIRIELEARN_TOP, failures)
    for test in result.get("tests", []):
        check_fields(f"{what}, test {test.get('name')!r}", test, PRAIRIELEARN_TEST, failures)
    if expected is None:
        if result.get("gradable") is not False:
            failures.append(f"{what}: gradable, and there is nothing to grade")
        # Only the grader's own failure is one that the job did not succeed.
        if result.get("succeeded") is not (not submission[2]):
            failures.append(f"{what}: succeeded is {result.get('succeeded')}")
    elif result.get("gradable") is not True or result.get("score") != expected:
        failures.append(f"{what}: gradable {result.get('gradable')}, score {result.get('score')},"
                        f" not {expected}")
    said = result.get("message", "") + result.get("output", "")
    if told not in said:
        failures.append(f"{what}: the message does not say {told!r}: {said!r}")


def test_graders(work, failures):
    info = json.loads((QUESTION / "info.json").read_text())
    options = info["externalGradingOptions"]
    if info.get("gradingMethod") != "External" or options.get("enabled") is not True:
        failures.append("PrairieLearn: the question is not graded externally")
    # The entrypoint is where PrairieLearn puts the shared grader.
    entry = options["entrypoint"]
    shared = [f"/grade/serverFilesCourse/{folder.rstrip('/')}/" for folder in options["serverFilesCourse"]]
    if not any(entry.startswith(folder) for folder in shared):
        failures.append(f"PrairieLearn: the entrypoint {entry} is not in serverFilesCourse")
    run_sh = PRAIRIELEARN / "serverFilesCourse" / entry[len("/grade/serverFilesCourse/"):]
    graders = (
        ("Gradescope", GRADESCOPE / "run_autograder", "AUTOGRADER_ROOT", GRADESCOPE / "cases.txt",
         "source/cases.txt", "submission", check_gradescope_result),
        ("PrairieLearn", run_sh, "GRADE_ROOT", QUESTION / "tests" / "cases.txt",
         "tests/cases.txt", "student", check_prairielearn_result),
    )
    runs = 0
    for service, script, variable, cases_from, cases_at, student_at, check in graders:
        if not os.access(script, os.X_OK):
            failures.append(f"{service}: {script.name} is not executable")
        for name, submission in SUBMISSIONS.items():
            what = f"{service}, {name}"
            result, problems = run_grader(work, script, variable, cases_from, cases_at,
                                          student_at, submission)
            runs += 1
            failures.extend(f"{what}: {problem}" for problem in problems)
            if result is not None:
                check(result, submission, failures, what)
    return runs


def fake_command(bin_folder, name, body):
    path = bin_folder / name
    path.write_text("#!/bin/sh\n" + body)
    path.chmod(0o755)


def test_setup(work, failures):
    """setup.sh asks apt-get to install the package of the zip, as a file."""
    runs = 0
    for packages, installs in ((["dodar_0.1.0_amd64.deb"], True), ([], False),
                               (["dodar_0.1.0_amd64.deb", "dodar_0.2.0_amd64.deb"], False)):
        root = work / "setup"
        shutil.rmtree(root, ignore_errors=True)
        (root / "source").mkdir(parents=True)
        for package in packages:
            (root / "source" / package).write_text("")
        bin_folder = root / "bin"
        bin_folder.mkdir()
        log = root / "apt.log"
        # Each call: the folder, then the arguments, one a line.
        fake_command(bin_folder, "apt-get", f'{{ pwd; printf "%s\\n" "$@"; echo; }} >> "{log}"\n')
        done = subprocess.run(["bash", str(GRADESCOPE / "setup.sh")], cwd=work, capture_output=True,
                              text=True, env=dict(os.environ, AUTOGRADER_ROOT=str(root),
                                                  PATH=f"{bin_folder}{os.pathsep}{os.environ['PATH']}"))
        runs += 1
        calls = [call.split("\n") for call in log.read_text().split("\n\n") if call] \
            if log.exists() else []
        install = [call for call in calls if "install" in call[1:]]
        what = f"setup.sh with {len(packages)} packages"
        if installs:
            if done.returncode != 0:
                failures.append(f"{what}: status {done.returncode}: {done.stderr}")
            asked = install[0] if install else []
            # A path with a "/", which apt-get reads as a file, from the zip's folder.
            if len(install) != 1 or asked[1:] != ["install", "-y", "./" + packages[0]] \
                    or Path(asked[0]) != root / "source":
                failures.append(f"{what}: apt-get was asked {calls}")
        elif done.returncode == 0 or install:
            failures.append(f"{what}: status {done.returncode}, apt-get was asked {calls}")
    return runs


def scalar(text):
    """A plain, single- or double-quoted scalar of the workflow."""
    if text[:1] == "'":
        return text[1:-1].replace("''", "'")
    if text[:1] == '"':
        return json.loads(text)
    return int(text) if re.fullmatch(r"-?\d+", text) else text


def read_block_yaml(text):
    """The workflow's YAML: block mappings, block sequences, literal blocks
    (|), scalars and whole-line comments, the little that it is written in.
    Anything else is a mistake here."""
    # (indentation, text) of each line; a literal block of the workflow
    # holds neither blank lines nor lines that start with "#".
    lines = [(len(line) - len(line.lstrip(" ")), line.strip())
             for line in text.split("\n") if line.strip() and not line.strip().startswith("#")]
    position = 0

    def literal(indent):
        # The lines of a "|" block, kept as written past the first's margin.
        nonlocal position
        body = []
        while position < len(lines) and lines[position][0] > indent:
            body.append(lines[position])
            position += 1
        margin = body[0][0] if body else 0
        return "".join(" " * (depth - margin) + content + "\n" for depth, content in body)

    def node(indent):
        nonlocal position
        if lines[position][1].startswith("- ") or lines[position][1] == "-":
            items = []
            while position < len(lines) and lines[position][0] == indent \
                    and lines[position][1].startswith("-"):
                rest = lines[position][1][1:].lstrip()
                inner = indent + 1 + (len(lines[position][1][1:]) - len(rest))
                lines[position] = (inner, rest)
                if re.match(r"[\w.-]+:( |$)", rest):
                    items.append(mapping(inner))
                else:
                    items.append(scalar(rest))
                    position += 1
            return items
        return mapping(indent)

    def mapping(indent):
        nonlocal position
        result = {}
        while position < len(lines) and lines[position][0] == indent:
            content = lines[position][1]
            match = re.fullmatch(r"([\w.-]+):(?: (.*))?", content)
            if not match:
                raise ValueError(f"not a line of block YAML: {content!r}")
            key, value = match.group(1), (match.group(2) or "").strip()
            if key in result:
                raise ValueError(f"{key} given twice")
            position += 1
            if value == "|":
                result[key] = literal(indent)
            elif value:
                result[key] = scalar(value)
            elif position < len(lines) and (lines[position][0] > indent or (
                    lines[position][0] == indent and lines[position][1].startswith("-"))):
                result[key] = node(lines[position][0])
            else:
                result[key] = None
        if position < len(lines) and lines[position][0] > indent:
            raise ValueError(f"unexpected indentation: {lines[position][1]!r}")
        return result

    document = node(0)
    if position != len(lines):
        raise ValueError(f"unread: {lines[position][1]!r}")
    return document


def read_workflow(failures):
    text = (CLASSROOM / "classroom.yml").read_text()
    try:
        workflow = read_block_yaml(text)
    except ValueError as error:
        failures.append(f"GitHub Classroom: classroom.yml: {error}")
        return None
    try:
        import yaml
    except ImportError:
        return workflow
    loaded = yaml.safe_load(text)
    # YAML 1.1 reads the key "on" as true; GitHub reads it as "on".
    if True in loaded:
        loaded["on"] = loaded.pop(True)
    if loaded != workflow:
        failures.append("GitHub Classroom: PyYAML and the block reader read classroom.yml apart")
    return loaded


def test_classroom(work, failures):
    workflow = read_workflow(failures)
    if workflow is None:
        return 0
    what = "GitHub Classroom"
    # The reporter sends the points only for this workflow name and job.
    if workflow.get("name") != "Autograding Tests" or list(workflow.get("jobs", {})) != \
            ["run-autograding-tests"]:
        failures.append(f"{what}: not the workflow name and job the reporter sends points for")
        return 0
    steps = workflow["jobs"]["run-autograding-tests"]["steps"]
    graders = [step for step in steps
               if step.get("uses", "").startswith("classroom-resources/autograding-command-grader@")]
    reporters = [step for step in steps
                 if step.get("uses", "").startswith("classroom-resources/autograding-grading-reporter@")]
    if not graders or len(reporters) != 1 or steps[-1] is not reporters[0]:
        failures.append(f"{what}: not grading steps and a reporter last")
        return 0
    ids = [step["id"] for step in graders]
    reporter = reporters[0]
    if reporter["with"]["runners"].split(",") != ids:
        failures.append(f"{what}: the reporter's runners are not the grading steps {ids}")
    expected_env = {f"{i.upper()}_RESULTS": f"${{{{steps.{i}.outputs.result}}}}" for i in ids}
    if reporter.get("env") != expected_env:
        failures.append(f"{what}: the reporter's env is {reporter.get('env')}, not {expected_env}")

    # A checkout of the template: the workflow, its cases and package, a program.
    repo = work / "repo"
    (repo / ".github" / "workflows").mkdir(parents=True)
    (repo / ".github" / "classroom").mkdir()
    shutil.copy(CLASSROOM / "classroom.yml", repo / ".github" / "workflows")
    for cases in CLASSROOM.glob("*.txt"):
        shutil.copy(cases, repo / ".github" / "classroom")
    (repo / ".github" / "classroom" / "dodar_0.1.0_amd64.deb").write_text("")
    bin_folder = work / "bin"
    log = work / "apt.log"
    fake_command(bin_folder, "sudo", 'exec "$@"\n')
    fake_command(bin_folder, "apt-get", f'{{ pwd; printf "%s\\n" "$@"; }} > "{log}"\n')
    environment = dict(os.environ, PATH=f"{bin_folder}{os.pathsep}{os.environ['PATH']}")

    # Each grading step's max-score is what its cases file's cases are worth.
    commands = []
    for step in graders:
        command = step["with"]["command"]
        cases = re.search(r"--test (\S+)", command).group(1)
        most = json.loads(subprocess.run(
            ["dodar", "--test", cases, "--format=json", "--", str(TREE / "examples" / "hello.kog")],
            cwd=repo, env=environment, capture_output=True, text=True).stdout or "{}"
        ).get("max_points")
        if most != step["with"]["max-score"]:
            failures.append(f"{what}: {step['id']} is worth {step['with']['max-score']}, "
                            f"its cases {most}")
        commands.append((step["with"]["max-score"], command))

    runs = 0
    for name, program, earned, passes in (("a solution", SOLUTION, 12, True),
                                          ("a program that fails", STAY, 0, False),
                                          ("a program that does not compile", BROKEN, 0, False)):
        (repo / "robot.kog").write_text(program)
        for report in repo.glob("dodar-*.xml"):
            report.unlink()
        log.unlink(missing_ok=True)
        # The steps of the job in order, as the runner runs them ("run" in bash
        # -e, the command grader's command in a shell); the other actions are
        # GitHub's.
        points = 0
        for step in steps:
            if "run" in step:
                done = subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", "-c",
                                       step["run"]], cwd=repo, env=environment,
                                      capture_output=True, text=True)
                if done.returncode != 0:
                    failures.append(f"{what}, {name}: step {step['name']!r} failed: {done.stderr}")
            elif step in graders:
                score, command = commands[graders.index(step)]
                done = subprocess.run(["sh", "-c", command], cwd=repo, env=environment,
                                      capture_output=True, text=True)
                points += score if done.returncode == 0 else 0
        runs += 1
        if points != earned:
            failures.append(f"{what}, {name}: {points} points, not {earned}")
        # The folder, then the arguments: "install -y" and a path, with a "/",
        # which apt-get reads as a file, of the package.
        asked = log.read_text().splitlines() if log.exists() else []
        if len(asked) != 4 or asked[1:3] != ["install", "-y"] or "/" not in asked[3] \
                or not (Path(asked[0]) / asked[3]).is_file():
            failures.append(f"{what}: apt-get was not asked to install the package file: {asked}")
        # The report that the upload step keeps: JUnit XML, one file a cases file.
        upload = next(step for step in steps if step.get("uses", "").startswith("actions/upload-artifact@"))
        reports = sorted(glob.glob(str(repo / upload["with"]["path"])))
        if len(reports) != len(graders):
            failures.append(f"{what}, {name}: {len(reports)} JUnit reports for {len(graders)} files")
        for report in reports:
            try:
                suites = ElementTree.parse(report).getroot()
            except ElementTree.ParseError as error:
                failures.append(f"{what}, {name}: {Path(report).name}: {error}")
                continue
            if (suites.get("failures") == "0") != passes:
                failures.append(f"{what}, {name}: {Path(report).name} has "
                                f"{suites.get('failures')} failures")
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = Path(parser.parse_args().dodar).resolve()
    failures = []
    with tempfile.TemporaryDirectory(prefix="dodar-setups-") as folder:
        work = Path(folder)
        (work / "bin").mkdir()
        (work / "bin" / "dodar").symlink_to(dodar)
        runs = test_graders(work, failures)
        runs += test_setup(work, failures)
        runs += test_classroom(work, failures)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{runs} runs of the autograder setups, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
