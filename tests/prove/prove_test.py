#!/usr/bin/env python3
"""dodar --prove against runs on worlds with any numbers.

For random programs (tests/differential/programs.py), each against a model
(itself, itself with one call changed, or another random program) and on
its own, --prove=N is checked from outside:

- a claim of equality (or of no run-time error) must hold on worlds of the
  same order patterns with wild numbers: large, negative and repeated ones,
  always among them INT_MIN, INT_MAX, -1, 2 and -559038737. The model's runs
  on them become cases (--make-cases), on which the program must pass
  (--test): the same final strip, or the same kind of run-time error;
- a world given as where they differ must be the first of the classes in
  their documented order (enumerated here on their own) on which the
  program fails those cases: every class before it passes.

    prove_test.py --dodar build/dodar [--seed 1] [--pairs 60]
"""
import argparse
import json
import random
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "differential"))
import programs  # noqa: E402

INT_MIN, INT_MAX = -2147483648, 2147483647
CELLS = 3
CALLS = 20000


def classes(cells):
    """Every class of worlds of 1 to `cells` cells, in the documented order:
    fewer cells, then fewer numbers below 0, then fewer above, then the
    cells from the left."""
    found = []
    for size in range(1, cells + 1):
        for below in range(size + 1):
            for above in range(size - below + 1):
                needed = set(range(-below, 0)) | set(range(1, above + 1))

                def walk(prefix):
                    if len(prefix) == size:
                        if needed <= set(prefix):
                            found.append(list(prefix))
                        return
                    for value in range(-below, above + 1):
                        walk(prefix + [value])

                walk([])
    return found


def wild(world, rng):
    """A world of the same order pattern with other numbers."""
    above = max([v for v in world if v > 0], default=0)
    below = -min([v for v in world if v < 0], default=0)
    special_positive = [INT_MAX, 2]
    special_negative = [INT_MIN, -1, -559038737]
    positives = set(rng.sample(special_positive, min(above, rng.randint(0, 2))))
    while len(positives) < above:
        positives.add(rng.choice([rng.randint(1, 9), rng.randint(1, INT_MAX)]))
    negatives = set(rng.sample(special_negative, min(below, rng.randint(0, 3))))
    while len(negatives) < below:
        negatives.add(rng.choice([-rng.randint(1, 9), rng.randint(INT_MIN, -1)]))
    positives = sorted(positives)
    negatives = sorted(negatives, reverse=True)
    return [0 if v == 0 else positives[v - 1] if v > 0 else negatives[-v - 1] for v in world]


def dodar(binary, args, work, stdin=""):
    return subprocess.run([binary, *args], cwd=work, input=stdin, capture_output=True, text=True)


def verdicts(binary, model, program, worlds, work):
    """The verdict of `program` on the cases the model's runs on `worlds`
    make, one a world; None where the model's run made no case."""
    stdin = f"{len(worlds)}\n" + "".join(f"{len(w)} {' '.join(map(str, w))}\n" for w in worlds)
    made = dodar(binary, ["--make-cases", "--max-calls", str(CALLS), model], work, stdin)
    (work / "cases.txt").write_text(made.stdout)
    tested = dodar(binary, ["--test", "cases.txt", "--format=json", "--max-calls", str(CALLS),
                            program], work)
    if tested.returncode == 2:
        raise AssertionError(f"--test refused the cases:\n{tested.stderr}\n{made.stdout}")
    by_name = {case["name"]: case["verdict"]
               for case in json.loads(tested.stdout)["programs"][0]["cases"]}
    return [by_name.get(f"world {i + 1}") for i in range(len(worlds))]


def mutated(text, rng):
    calls = [m for m in re.finditer(r"call (\w+);", text)]
    if not calls:
        return text
    one = rng.choice(calls)
    return text[:one.start(1)] + rng.choice(programs.BUILTINS[:10]) + text[one.end(1):]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--pairs", type=int, default=60)
    args = parser.parse_args()
    binary = str(Path(args.dodar).resolve())
    rng = random.Random(args.seed)
    ordered = classes(CELLS)
    failures = []
    counts = {"equal": 0, "differs": 0, "unknown": 0}
    work = Path(tempfile.mkdtemp(prefix="dodar-prove-"))
    try:
        for pair in range(args.pairs):
            model = programs.program(rng)
            kind = pair % 3
            student = model if kind == 0 else mutated(model, rng) if kind == 1 else programs.program(rng)
            with_model = pair % 4 != 3
            (work / "model.kog").write_text(model)
            (work / "student.kog").write_text(student)
            command = [f"--prove={CELLS}", "--max-calls", str(CALLS), "student.kog"]
            if with_model:
                command += ["--model=model.kog"]
            proof = dodar(binary, command, work)
            first = proof.stdout.splitlines()[0] if proof.stdout else ""
            reference = "model.kog" if with_model else "student.kog"
            if "every world of 1 to" in first:
                counts["equal"] += 1
                if f"({len(ordered)} classes" not in first:
                    failures.append(f"pair {pair}: counts other classes: {first}")
                worlds = [wild(rng.choice(ordered), rng) for _ in range(60)]
                got = verdicts(binary, reference, "student.kog", worlds, work)
                for world, verdict in zip(worlds, got):
                    bad = verdict != "passed" if with_model else verdict is None or verdict != "passed"
                    if with_model and verdict is None:
                        bad = False  # the model met the limit: no claim on it
                    if bad:
                        failures.append(f"pair {pair}: proved, but {verdict} on {world}\n"
                                        f"{proof.stdout}\nmodel:\n{model}\nstudent:\n{student}")
                        break
                if not with_model:
                    made = dodar(binary, ["--make-cases", "--max-calls", str(CALLS), "student.kog"], work,
                                 f"{len(worlds)}\n" + "".join(f"{len(w)} {' '.join(map(str, w))}\n"
                                                              for w in worlds))
                    if "error:" in made.stdout or made.returncode != 0:
                        failures.append(f"pair {pair}: proved free of errors, but:\n{made.stdout}"
                                        f"{made.stderr}\n{student}")
            elif first.startswith("student.kog: unknown"):
                counts["unknown"] += 1
            elif first.startswith(("student.kog: differs", "student.kog: fails")):
                counts["differs"] += 1
                world_line = proof.stdout.splitlines()[1].split()
                world = [int(cell) for cell in world_line[2:]]
                if world not in ordered:
                    failures.append(f"pair {pair}: {world} is no class representative")
                    continue
                upto = ordered[:ordered.index(world) + 1]
                if with_model:
                    got = verdicts(binary, "model.kog", "student.kog", upto, work)
                    wrong = [i for i, v in enumerate(got) if v != "passed"]
                    if wrong != [len(upto) - 1]:
                        failures.append(f"pair {pair}: differs on {world}, but the classes up to it "
                                        f"give {got}\n{proof.stdout}\nmodel:\n{model}\nstudent:\n{student}")
                else:
                    stdin = f"{len(upto)}\n" + "".join(f"{len(w)} {' '.join(map(str, w))}\n" for w in upto)
                    made = dodar(binary, ["--make-cases", "--max-calls", str(CALLS), "student.kog"],
                                 work, stdin)
                    errors = [m.start() for m in re.finditer(r"^error: ", made.stdout, re.M)]
                    last = made.stdout.rfind(f"case: world {len(upto)}\n")
                    if len(errors) != 1 or errors[0] < last:
                        failures.append(f"pair {pair}: fails on {world}, but the classes up to it "
                                        f"make:\n{made.stdout}\n{student}")
            else:
                failures.append(f"pair {pair}: unexpected output:\n{proof.stdout}{proof.stderr}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures[:5]:
        print("FAIL", failure)
    print(f"prove: {args.pairs} pairs ({counts['equal']} proved, {counts['differs']} disproved, "
          f"{counts['unknown']} unknown), {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
