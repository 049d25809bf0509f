#!/usr/bin/env python3
"""A class checked at once: `dodar --test` against the shell script a teacher
would write without it, and against the `dodar --run` calls alone.

Thirty random programs (tests/differential/programs.py: some loop for ever,
some walk off the strip or drop a rock on a rock) are checked on ten worlds
of 20 to 200 cells, whose cases examples/shift_right.kog makes
(`--make-cases`). Three ways, in turn, several times each:

  script   the teacher's shell script: each program compiled with the real
           gcc, then each world run by the simulator under `timeout`, on a
           file of its own, its output compared with the model's
  --test   one `dodar --test CASES P1 ... P30`
  --run    the 300 `dodar --run P < WORLD` calls, one after the other, and
           nothing else (no comparison)

The table shows the median wall-clock time of each and the ratios.

  bench/class_check.py --dodar build/dodar [--runs 3] [--seed 1]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "differential"))
import programs  # noqa: E402

PROGRAMS = 30
WORLDS = 10

SCRIPT = """#!/bin/bash
# Each program compiled, then run on each world with a time limit, and its
# output compared with the model's: one file per world, so that an error in
# one world does not stop the next.
for p in programs/*.kog; do
  name=$(basename "$p" .kog)
  if ! "$DODAR" -o "bin/$name" "$p" 2> "out/$name.compile"; then
    echo "$name compile"; continue
  fi
  for w in worlds/*.txt; do
    world=$(basename "$w" .txt)
    if timeout 10 "bin/$name" < "$w" > "out/$name.$world" 2> /dev/null \\
        && cmp -s "out/$name.$world" "expected/$world"; then
      echo "$name $world passed"
    else
      echo "$name $world failed"
    fi
  done
done
"""

RUNS = """#!/bin/bash
for p in programs/*.kog; do
  for w in worlds/*.txt; do
    "$DODAR" --run "$p" < "$w" > /dev/null 2>&1
  done
done
"""


def make_class(work, seed):
    rng = random.Random(seed)
    for folder in ("programs", "worlds", "expected", "bin", "out"):
        (work / folder).mkdir()
    for index in range(PROGRAMS):
        (work / "programs" / f"p{index:02}.kog").write_text(programs.program(rng))
    all_worlds = [str(WORLDS)]
    for index in range(WORLDS):
        size = rng.randint(20, 200)
        cells = [rng.choice([0, rng.randint(1, 99)]) for _ in range(size)]
        world = f"{size} " + " ".join(map(str, cells))
        (work / "worlds" / f"w{index:02}.txt").write_text(f"1\n{world}\n")
        all_worlds.append(world)
    model = REPO / "examples" / "shift_right.kog"
    subprocess.run(["gcc", "--version"], capture_output=True, check=True)
    return model, "\n".join(all_worlds) + "\n"


def timed(argv, work, env=None, stdout=subprocess.DEVNULL):
    start = time.perf_counter()
    subprocess.run(argv, cwd=work, env=env, stdout=stdout, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    dodar = str(args.dodar.resolve())
    with tempfile.TemporaryDirectory(prefix="dodar-class-") as folder:
        work = Path(folder)
        model, worlds = make_class(work, args.seed)
        made = subprocess.run([dodar, "--make-cases", str(model)], input=worlds.encode(),
                              capture_output=True, check=True)
        (work / "cases.txt").write_bytes(made.stdout)
        subprocess.run([dodar, "-o", str(work / "model"), str(model)], check=True)
        for world in sorted((work / "worlds").iterdir()):
            with open(world, "rb") as stdin:
                expected = subprocess.run([str(work / "model")], stdin=stdin, capture_output=True)
            (work / "expected" / world.stem).write_bytes(expected.stdout)
        (work / "script.sh").write_text(SCRIPT)
        (work / "runs.sh").write_text(RUNS)
        env = dict(os.environ, DODAR=dodar)
        program_files = sorted(str(p.relative_to(work)) for p in (work / "programs").iterdir())
        times = {"script": [], "--test": [], "--run": []}
        for _ in range(args.runs):
            times["script"].append(timed(["bash", "script.sh"], work, env))
            times["--test"].append(timed([dodar, "--test", "cases.txt"] + program_files, work))
            times["--run"].append(timed(["bash", "runs.sh"], work, env))
        report = subprocess.run([dodar, "--test", "cases.txt"] + program_files, cwd=work,
                                capture_output=True, text=True).stdout
        verdicts = {}
        for line in report.splitlines():
            parts = line.split("\t")
            if len(parts) == WORLDS + 2 and parts[0] != "program":
                for verdict in parts[2:]:
                    verdicts[verdict] = verdicts.get(verdict, 0) + 1
        median = {name: statistics.median(values) for name, values in times.items()}
        print(f"{PROGRAMS} programs x {WORLDS} cases, median of {args.runs} runs each")
        print("verdicts: " + ", ".join(f"{n} {v}" for v, n in sorted(verdicts.items())))
        print("| way | seconds | --test / way |")
        print("|---|---|---|")
        for name in ("script", "--run", "--test"):
            print(f"| {name} | {median[name]:.2f} | {median['--test'] / median[name]:.3f} |")


if __name__ == "__main__":
    main()
