#!/usr/bin/env python3
"""dodar --run against the compiled simulator, on random programs and worlds.

Each random program (programs.py) is compiled by dodar with the real gcc,
then run on random inputs twice: as the compiled simulator and as
`dodar --run`, with the same standard input and, for some inputs,
ZEVAREV_TRACE=1. Standard output, standard error and the exit status must
be the same bytes. An input that the simulator does not finish within the
time allowed is left out (a run may legitimately take long).

    differential_test.py --dodar build/dodar [--programs 40] [--inputs 25] [--seed 1]

Prints the counts and, for a disagreement, the program and the input, and
fails.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import programs  # noqa: E402

TIMEOUT = 10


def run(argv, stdin, environment, folder):
    try:
        result = subprocess.run(argv, input=stdin, capture_output=True, env=environment,
                                cwd=folder, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    return result.returncode, result.stdout, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--programs", type=int, default=40)
    parser.add_argument("--inputs", type=int, default=25)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if shutil.which("gcc") is None:
        raise SystemExit("gcc is needed to compile the programs")
    dodar = str(args.dodar.resolve())
    rng = random.Random(args.seed)
    counts = {"programs": 0, "inputs": 0, "worlds": 0, "traced": 0, "ended by an error": 0,
              "endless loops": 0, "left out": 0}
    base = dict(os.environ, LC_ALL="C")
    base.pop("ZEVAREV_TRACE", None)
    with tempfile.TemporaryDirectory(prefix="dodar-differential-") as folder:
        source = Path(folder) / "robot.kog"
        for _ in range(args.programs):
            text = programs.program(rng)
            source.write_text(text)
            compiled = subprocess.run([dodar, "robot.kog", "-o", "robot"], cwd=folder,
                                      capture_output=True)
            if compiled.returncode != 0:
                raise SystemExit(f"dodar refused a generated program:\n{text}\n"
                                 f"{compiled.stderr.decode(errors='replace')}")
            counts["programs"] += 1
            for _ in range(args.inputs):
                stdin = programs.worlds(rng).encode()
                environment = dict(base)
                if rng.random() < 0.3:
                    environment["ZEVAREV_TRACE"] = "1"
                simulator = run([str(Path(folder) / "robot")], stdin, environment, folder)
                if simulator is None:
                    counts["left out"] += 1
                    continue
                interpreted = run([dodar, "--run", "robot.kog"], stdin, environment, folder)
                if interpreted != simulator:
                    print(f"dodar --run disagrees with the compiled simulator\n"
                          f"== program\n{text}== stdin\n{stdin.decode()}\n"
                          f"== trace: {'ZEVAREV_TRACE' in environment}\n"
                          f"== simulator\n{simulator}\n== dodar --run\n{interpreted}")
                    return 1
                counts["inputs"] += 1
                counts["worlds"] += max(0, int(stdin.split()[0])) if stdin.split() else 0
                counts["traced"] += "ZEVAREV_TRACE" in environment
                counts["ended by an error"] += simulator[0] != 0
                counts["endless loops"] += b"endless loop" in simulator[2]
            (Path(folder) / "robot").unlink()
    print("differential: " + ", ".join(f"{value} {name}" for name, value in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
