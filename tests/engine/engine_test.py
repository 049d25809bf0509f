#!/usr/bin/env python3
"""The WebAssembly engine against the native dodar, under node.

Every golden case and example that has a source (and no arguments of its
own) is checked and, when it has worlds to read, run: through the engine
(build-wasm/dodar-engine.js) and through the native `dodar --check` and
`dodar --run`, which must give the same status, standard output and
standard error, byte for byte, the trace included. So are random programs
and worlds (tests/differential/programs.py). The engine's reader of
worlds texts must report what `dodar --run` reports on each, byte for
byte, and give the worlds its trace says it ran. compare.js, run by node, does
the engine's side and its own checks of what only the engine has: several
runs in one instance that share nothing, a limit of calls, a run that ends
without ending node. limits.js then holds the engine to its bounds: the
call limits it takes, the longest result, the memory it keeps.

    engine_test.py --dodar build/dodar --engine build-wasm/dodar-engine.js
                   [--programs 100] [--inputs 20] [--seed 1]
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent
sys.path.insert(0, str(TESTS))
sys.path.insert(0, str(TESTS / "differential"))

from golden import runner  # noqa: E402
from golden.case_file import parse_env  # noqa: E402
import programs  # noqa: E402


def native(dodar, action, name, source, stdin, trace, folder):
    """What the native dodar gives: [status, stdout, stderr] as text."""
    path = Path(folder) / name
    path.write_bytes(source.encode("utf-8"))
    environment = dict(os.environ, LC_ALL="C")
    environment.pop("ZEVAREV_TRACE", None)
    if trace:
        environment["ZEVAREV_TRACE"] = "1"
    result = subprocess.run([dodar, action, "--", name], input=stdin.encode("utf-8"),
                            capture_output=True, cwd=folder, env=environment, timeout=60)
    path.unlink()
    return [result.returncode, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace")]


def golden_items():
    """(label, name, source, stdin or None, trace) of every usable case."""
    groups = [TESTS / "cases" / group for group in sorted(os.listdir(TESTS / "cases"))]
    groups.append(TESTS.parent / "examples")
    for group in groups:
        for case in runner.cases_in_group(group):
            if "args" in case.inputs or "source" not in case.inputs:
                continue
            # The huge sources of the limits cases take the native runs long.
            if len(case.inputs["source"]) > 1_000_000:
                continue
            # A page or an editor holds text: sources and worlds that are
            # not UTF-8 cannot come from one.
            try:
                source = case.inputs["source"].encode("latin-1").decode("utf-8")
                stdin = case.inputs.get("stdin")
                if stdin is not None:
                    stdin = stdin.encode("latin-1").decode("utf-8")
            except UnicodeDecodeError:
                continue
            trace = bool(parse_env(case.inputs.get("env", "")).get("ZEVAREV_TRACE"))
            yield case.label, case.name + ".kog", source, stdin, trace


def test_items(dodar, folder):
    """The checks on cases of the golden cases that make one: each program
    of the case checked alone, natively and then through the engine."""
    for case in runner.cases_in_group(TESTS / "cases" / "classes"):
        arguments = case.inputs.get("args", "").splitlines()
        if "--test" not in arguments or "--world" in arguments:
            continue
        work = Path(folder) / case.name
        work.mkdir()
        subprocess.run(["sh", "-c", case.inputs.get("setup", "")], cwd=work, check=True)
        cases_name = arguments[arguments.index("--test") + 1]
        if not (work / cases_name).exists():
            continue
        try:
            cases_text = (work / cases_name).read_text(encoding="utf-8")
        except UnicodeDecodeError:
            continue  # the engine takes its files as text
        limit = arguments[arguments.index("--max-calls") + 1] if "--max-calls" in arguments else "0"
        # A link or a name with control characters is the file system's
        # matter, which the engine has none of.
        names = sorted(p.name for p in work.glob("*.kog")
                       if not p.is_symlink() and p.name.isprintable())
        # A proof's model, at the path the cases file's "model:" line leads
        # to from the cases file's folder, is handed to the engine there.
        model = None
        for line in cases_text.splitlines():
            if line.strip().startswith("model:"):
                path = str(Path(cases_name).parent / line.split(":", 1)[1].strip())
                path = path[2:] if path.startswith("./") else path
                if (work / path).is_file():
                    model = {"name": path, "text": (work / path).read_text(encoding="utf-8")}
        # An exercise pack's exercise, named as the command line names it.
        exercise = next((a.split("=", 1)[1] for a in arguments if a.startswith("--exercise=")), None)
        for name in names:
            command = [dodar, "--test", cases_name, "--format=json", "--", name]
            if limit != "0":
                command[1:1] = ["--max-calls", limit]
            if exercise is not None:
                command[1:1] = [f"--exercise={exercise}"]
            result = subprocess.run(["dodar"] + command[1:], executable=dodar, capture_output=True, cwd=work,
                                    timeout=60)
            yield {"label": f"{case.label} {name}", "cases_name": cases_name,
                   "cases_text": cases_text,
                   "name": name, "source": (work / name).read_text(encoding="utf-8"),
                   "max_calls": int(limit), "model": model, "exercise": exercise,
                   "test": [result.returncode, result.stdout.decode("utf-8"),
                            result.stderr.decode("utf-8")]}


def prove_items(dodar, folder, count, seed):
    """Proofs of random programs, alone and against a model, natively and
    then through the engine."""
    rng = random.Random(seed)
    work = Path(folder) / "proofs"
    work.mkdir()
    for i in range(count):
        source, model = programs.program(rng), programs.program(rng)
        (work / "p.kog").write_text(source)
        (work / "m.kog").write_text(model)
        with_model = i % 2 == 0
        command = [dodar, "--prove=3", "--max-calls", "20000"]
        command += ["--model=m.kog"] if with_model else []
        result = subprocess.run(["dodar"] + command[1:] + ["--", "p.kog"], executable=dodar,
                                capture_output=True, cwd=work, timeout=60)
        yield {"label": f"proof {i}", "name": "p.kog", "source": source,
               "prove": {"cells": 3, "max_calls": 20000,
                         "model": {"name": "m.kog", "text": model} if with_model else None},
               "proved": [result.returncode, result.stdout.decode("utf-8"),
                          result.stderr.decode("utf-8")]}


def hint_items(dodar, folder):
    """The hints of the cases of tests/cases/hints as `dodar --hints` prints
    them: each diagnostic's block, or the run-time error's line."""
    block = re.compile(r"^  \d+ \| .*\n  +\| .*\n  hint: .*\n\n", re.MULTILINE)
    for case in runner.cases_in_group(TESTS / "cases" / "hints"):
        arguments = case.inputs["args"].splitlines()
        name = arguments[-1]
        source = case.inputs["source"].encode("latin-1").decode("utf-8")
        stdin = case.inputs.get("stdin", "")
        path = Path(folder) / name
        path.write_text(source, encoding="utf-8")
        result = subprocess.run([dodar] + arguments, input=stdin.encode(), capture_output=True,
                                cwd=folder, timeout=60)
        path.unlink()
        stderr = result.stderr.decode("utf-8")
        item = {"label": f"{case.label} hint", "name": name, "source": source}
        if "--run" in arguments:
            item.update(stdin=stdin, run_hint=re.search(r"^  hint: (.*)$", stderr, re.MULTILINE)[1])
        else:
            item["hints"] = block.findall(stderr)
        yield item


# Worlds texts whose reading matters beyond random ones: the simulator's
# signature size, a size negative or 0 (a run of nothing, still counted),
# a world too large, numbers at and past the ends of int, a word of more
# characters than a report shows, words that are not ASCII, white space of
# every kind, a byte order mark, what follows the runs (never read).
WORLDS_TEXTS = [
    "", "  \n\t", "abc", "-3\n1 5", "2\n-1\n1 5\n", "2\n3 1 2 3\n2 1\n", "1\n3 1 x\n",
    "3\n2 1 1\n-559038737\n1 4\n", "1\n999999999\n", "2\n0\n2 +3 -0",
    "1\n3 2147483647 -2147483648 2147483648", "1 1 " + "y" * 60, "1 2 7 caf\u00e9",
    "\ufeff1\r\n\t2 7\v\f 8\r\n", "1 1 5 trailing words are never read",
    "2 1 5", "1 2 1\u00002", "1 1 9" + " " * 3000,
    "3 1 2", "0 5 0", "3 1 0 2", "1\n3 1 - 2\n", "1\n2 1 0 2\n", "1\n3\n1\n0\n2\n", "-2 7",
]


def worlds_texts(count, seed):
    """The hand-picked worlds texts and `count` random ones, some with
    lines longer than the reader's pieces of 1023 bytes."""
    rng = random.Random(seed)
    texts = list(WORLDS_TEXTS)
    for _ in range(count):
        text = programs.worlds(rng)
        if rng.random() < 0.2:
            size = rng.randint(200, 700)
            cells = " ".join(programs.cell(rng) for _ in range(size))
            text = f"1 {size} {cells}" + rng.choice(["", "\n", " x", " 1"])
        texts.append(text)
    return texts


def worlds_items(dodar, folder, count, seed):
    """Worlds texts, each with what the native `dodar --run` makes of it: its
    standard error with a program that changes nothing, and the worlds its
    trace says it ran, [run, cells] each."""
    work = Path(folder) / "worlds"
    work.mkdir()
    (work / "w.kog").write_text("state main {\n  return true;\n}\n")
    for index, text in enumerate(worlds_texts(count, seed)):
        outcome = []
        for trace in (False, True):
            environment = dict(os.environ, LC_ALL="C")
            environment.pop("ZEVAREV_TRACE", None)
            if trace:
                environment["ZEVAREV_TRACE"] = "1"
            outcome.append(subprocess.run([dodar, "--run", "--", "w.kog"], input=text.encode("utf-8"),
                                          capture_output=True, cwd=work, env=environment,
                                          timeout=60).stderr.decode("utf-8", "replace"))
        ran = [[int(run), [0 if c == "-" else int(c) for c in cells.split()]]
               for run, cells in re.findall(r"^run (\d+) size \d+ world(.*)$", outcome[1], re.MULTILINE)]
        hinted = subprocess.run([dodar, "--run", "--hints", "--", "w.kog"], input=text.encode("utf-8"),
                                capture_output=True, cwd=work, env=dict(os.environ, LC_ALL="C"),
                                timeout=60).stderr.decode("utf-8", "replace")
        hint = re.search(r"^  hint: (.*)$", hinted, re.MULTILINE)
        yield {"label": f"worlds {index}", "worlds_text": text,
               "read": {"stderr": outcome[0], "ran": ran, "hint": hint[1] if hint else None}}


def random_items(count, inputs, seed):
    rng = random.Random(seed)
    for index in range(count):
        text = programs.program(rng)
        for run in range(inputs):
            yield (f"random {index}.{run}", "robot.kog", text, programs.worlds(rng),
                   rng.random() < 0.3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--engine", required=True, type=Path)
    parser.add_argument("--programs", type=int, default=100)
    parser.add_argument("--inputs", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    dodar = str(args.dodar.resolve())
    items = []
    with tempfile.TemporaryDirectory(prefix="dodar-engine-") as folder:
        for label, name, source, stdin, trace in list(golden_items()) + list(
                random_items(args.programs, args.inputs, args.seed)):
            item = {"label": label, "name": name, "source": source,
                    "check": native(dodar, "--check", name, source, "", False, folder)}
            if stdin is not None:
                item.update(stdin=stdin, trace=trace,
                            run=native(dodar, "--run", name, source, stdin, trace, folder))
            items.append(item)
        items += list(test_items(dodar, folder))
        items += list(hint_items(dodar, folder))
        items += list(prove_items(dodar, folder, max(4, args.programs // 10), args.seed))
        items += list(worlds_items(dodar, folder, args.programs * 2, args.seed))
        cases = Path(folder) / "cases.json"
        cases.write_text(json.dumps(items), encoding="utf-8")
        compared = subprocess.run(["node", str(HERE / "compare.js"), str(args.engine.resolve()),
                                   str(cases)]).returncode
    bounded = subprocess.run(["node", "--expose-gc", str(HERE / "limits.js"),
                              str(args.engine.resolve())]).returncode
    return compared or bounded


if __name__ == "__main__":
    sys.exit(main())
