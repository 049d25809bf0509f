#!/usr/bin/env python3
"""The autograders' results.json, checked against what their documents say.

    formats_test.py --dodar build/dodar

dodar --test --format=gradescope and --format=prairielearn are run on a
class of small submissions (one that passes, one that fails a visible and a
hidden case, one that does not compile), each with a cases file of
version 2 (points, visibility, a title) and one asking for a proof. Every
result must hold only the fields the format's document names, each of the
type and values it allows, and its scores must add up:

- Gradescope, its autograder documentation on the results.json format
  (gradescope-autograders.readthedocs.io): an optional
  top-level score, output, output_format, test_output_format, visibility,
  extra_data and tests; each test's score, max_score, status (passed or
  failed), name, number (a string), output, visibility (visible, hidden,
  after_due_date or after_published). The top-level score is the sum of
  the tests' scores.
- PrairieLearn, "External Grading", grading results
  (prairielearn.readthedocs.io/en/latest/externalGrading/): succeeded,
  gradable, score from 0 to 1, message, output and tests, each test's
  name, points, max_points, message and output; a submission that cannot
  be graded (it does not compile) is gradable: false, which costs the
  student no attempt.
"""
import argparse
import json
import subprocess
import sys
import tempfile
from pathlib import Path

OUTPUT_FORMATS = {"text", "html", "simple_format", "md", "ansi"}
VISIBILITIES = {"visible", "hidden", "after_due_date", "after_published"}
NUMBER = (int, float)

# field: (types, allowed values or None)
GRADESCOPE_TOP = {
    "score": (NUMBER, None), "execution_time": (NUMBER, None), "output": (str, None),
    "output_format": (str, OUTPUT_FORMATS), "test_output_format": (str, OUTPUT_FORMATS),
    "test_name_format": (str, OUTPUT_FORMATS), "visibility": (str, VISIBILITIES),
    "stdout_visibility": (str, VISIBILITIES), "extra_data": (dict, None), "tests": (list, None),
    "leaderboard": (list, None),
}
GRADESCOPE_TEST = {
    "score": (NUMBER, None), "max_score": (NUMBER, None), "status": (str, {"passed", "failed"}),
    "name": (str, None), "name_format": (str, OUTPUT_FORMATS), "number": (str, None),
    "output": (str, None), "output_format": (str, OUTPUT_FORMATS), "tags": (list, None),
    "visibility": (str, VISIBILITIES), "extra_data": (dict, None),
}
PRAIRIELEARN_TOP = {
    "succeeded": (bool, None), "gradable": (bool, None), "score": (NUMBER, None),
    "message": (str, None), "output": (str, None), "images": (list, None), "tests": (list, None),
}
PRAIRIELEARN_TEST = {
    "name": (str, None), "description": (str, None), "points": (NUMBER, None),
    "max_points": (NUMBER, None), "message": (str, None), "output": (str, None),
    "images": (list, None),
}

PROGRAMS = {
    "right.kog": "state main {\n    call pick_up_left;\n    call move_right;\n"
                 "    call put_down_left;\n    return true;\n}\n",
    "stay.kog": "state main { return true; }\n",
    "broken.kog": "state main { call nowhere; }\n",
}
CASES = """dodar-cases 2
title: One step to the right
{proof}
case: one rock
world: 2 7 0
final: - 7
points: 2.5

case: another rock
world: 2 4 0
final: - 4
points: 1.5
visibility: hidden

case: nothing to carry
world: 1 0
final: -
points: 1
visibility: after_due_date
"""
# What each submission earns of the 5 points.
EARNED = {"right.kog": 5, "stay.kog": 1, "broken.kog": 0}


def check_fields(what, value, fields, failures):
    if not isinstance(value, dict):
        failures.append(f"{what}: not an object")
        return
    for key, item in value.items():
        if key not in fields:
            failures.append(f"{what}: {key!r} is no field of the format")
            continue
        types, allowed = fields[key]
        if isinstance(item, bool) and types is NUMBER:
            failures.append(f"{what}: {key} is a boolean, not a number")
        elif not isinstance(item, types):
            failures.append(f"{what}: {key} is {type(item).__name__}")
        elif allowed is not None and item not in allowed:
            failures.append(f"{what}: {key} is {item!r}, none of {sorted(allowed)}")


def check_gradescope(what, result, program, proof, failures):
    check_fields(what, result, GRADESCOPE_TOP, failures)
    tests = result.get("tests", [])
    for test in tests:
        check_fields(f"{what}, test {test.get('name')!r}", test, GRADESCOPE_TEST, failures)
    if abs(sum(t["score"] for t in tests) - result["score"]) > 1e-9:
        failures.append(f"{what}: the tests' scores do not add up to the score")
    if result["score"] != EARNED[program]:
        failures.append(f"{what}: score {result['score']}, not {EARNED[program]}")
    if sum(t["max_score"] for t in tests) != 5:
        failures.append(f"{what}: the most points are not 5")
    hidden = [t for t in tests if t["name"] == "another rock"]
    if not hidden or hidden[0]["visibility"] != "hidden":
        failures.append(f"{what}: the hidden case is not hidden")
    for test in tests:
        if test["status"] == "failed" and not test["output"].strip():
            failures.append(f"{what}: {test['name']!r} failed without telling why")
    if proof and not any(t["name"] == "every world of 1 to 3 cells" for t in tests):
        failures.append(f"{what}: no test for the proof")
    if program == "broken.kog" and "does not compile" not in result.get("output", ""):
        failures.append(f"{what}: the compile reports are not in the output")


def check_prairielearn(what, result, program, proof, failures):
    check_fields(what, result, PRAIRIELEARN_TOP, failures)
    tests = result.get("tests", [])
    for test in tests:
        check_fields(f"{what}, test {test.get('name')!r}", test, PRAIRIELEARN_TEST, failures)
    if program == "broken.kog":
        if result.get("gradable") is not False:
            failures.append(f"{what}: a program that does not compile is gradable")
        return
    if result.get("gradable") is not True or result.get("succeeded") is not True:
        failures.append(f"{what}: not graded")
    if not 0 <= result["score"] <= 1:
        failures.append(f"{what}: score {result['score']} outside 0 to 1")
    most = sum(t["max_points"] for t in tests)
    if abs(result["score"] - sum(t["points"] for t in tests) / most) > 1e-4:
        failures.append(f"{what}: score {result['score']} is not the points' share")
    # PrairieLearn has no hidden tests: a hidden case shows no more than its
    # name and points.
    for test in tests:
        if test["name"] in ("another rock", "nothing to carry") and test["output"]:
            failures.append(f"{what}: the case {test['name']!r}, not visible, shows its world")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = str(Path(parser.parse_args().dodar).resolve())
    failures = []
    runs = 0
    with tempfile.TemporaryDirectory(prefix="dodar-grading-") as folder:
        work = Path(folder)
        for name, text in PROGRAMS.items():
            (work / name).write_text(text)
        for proof in (False, True):
            cases = work / ("proof.cases" if proof else "plain.cases")
            cases.write_text(CASES.format(proof="prove: 3\n" if proof else ""))
            for fmt, check in (("gradescope", check_gradescope),
                               ("prairielearn", check_prairielearn)):
                for program in PROGRAMS:
                    what = f"{fmt}, {program}{', with a proof' if proof else ''}"
                    done = subprocess.run([dodar, "--test", str(cases), f"--format={fmt}", program],
                                          cwd=work, capture_output=True, text=True)
                    runs += 1
                    try:
                        result = json.loads(done.stdout)
                    except json.JSONDecodeError as error:
                        failures.append(f"{what}: not JSON ({error}): {done.stdout[:200]!r}")
                        continue
                    check(what, result, program, proof, failures)
        # One submission at a time.
        done = subprocess.run([dodar, "--test", "plain.cases", "--format=gradescope", "right.kog",
                               "stay.kog"], cwd=work, capture_output=True, text=True)
        if done.returncode != 2 or "grades one program" not in done.stderr:
            failures.append(f"two submissions at once: status {done.returncode}, {done.stderr!r}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{runs} results checked against the formats, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
