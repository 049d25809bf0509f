#!/usr/bin/env python3
"""The first course (course/first_hour.pack) against its model solutions.

Every exercise has a model in tests/course/models, named after it, and
every model an exercise; each model passes its exercise (every case, and
the proof an exercise asks for); each starter checks without a report and
does not pass yet; and the model runs every world the exercise shows to
try without a run-time error.

    course_test.py --dodar build/dodar
"""
import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
PACK = HERE.parent.parent / "course" / "first_hour.pack"
MODELS = HERE / "models"


def exercises(text):
    """Each exercise of the pack as {name, starter, tries}, read only as far
    as this test needs: dodar reads the pack itself."""
    found = []
    in_starter = False
    for line in text.splitlines():
        line = line.strip()
        if in_starter and line.startswith("|"):
            body = line[1:]
            found[-1]["starter"] += (body[1:] if body.startswith(" ") else body) + "\n"
            continue
        in_starter = False
        key, _, value = line.partition(":")
        if key == "exercise":
            found.append({"name": value.strip(), "starter": "", "tries": []})
        elif key == "starter" and found:
            in_starter = True
        elif key == "try" and found:
            found[-1]["tries"].append(value.strip())
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dodar", required=True)
    dodar = str(Path(parser.parse_args().dodar).resolve())
    failures = []

    def run(arguments, stdin=None, cwd=None):
        return subprocess.run([dodar, *arguments], input=stdin, capture_output=True, text=True,
                              cwd=cwd, timeout=600)

    pack = exercises(PACK.read_text(encoding="utf-8"))
    names = [e["name"] for e in pack]
    models = sorted(p.stem for p in MODELS.glob("*.kog"))
    if sorted(names) != models:
        failures.append(f"exercises {sorted(names)} and models {models} differ")
    with tempfile.TemporaryDirectory() as work:
        for exercise in pack:
            name = exercise["name"]
            model = MODELS / f"{name}.kog"
            if not model.exists():
                continue
            passed = run(["--test", str(PACK), f"--exercise={name}", str(model)])
            if passed.returncode != 0:
                failures.append(f"{name}: the model does not pass:\n{passed.stdout}{passed.stderr}")
            starter = Path(work) / f"{name}.kog"
            starter.write_text(exercise["starter"], encoding="utf-8")
            checked = run(["--check", starter.name], cwd=work)
            if checked.returncode != 0 or checked.stderr:
                failures.append(f"{name}: the starter has reports:\n{checked.stderr}")
            tried = run(["--test", str(PACK), f"--exercise={name}", starter.name], cwd=work)
            if tried.returncode != 1:
                failures.append(f"{name}: the starter should fail its cases, status {tried.returncode}:\n"
                                f"{tried.stdout}{tried.stderr}")
            for world in exercise["tries"]:
                ran = run(["--run", str(model)], stdin=f"1\n{world}\n")
                if ran.returncode != 0:
                    failures.append(f"{name}: the model fails on the world to try {world!r}:\n{ran.stderr}")
    for failure in failures:
        print("FAIL", failure)
    print(f"course: {len(pack)} exercises, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
