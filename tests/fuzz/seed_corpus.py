#!/usr/bin/env python3
"""Builds the seed corpus of a fuzz target from the project's own test inputs.

    seed_corpus.py pipeline FOLDER    every ZEVAREV source of the tests and
                                      examples, and the kept crash inputs
    seed_corpus.py simulator FOLDER   every simulator input of the tests and
                                      examples, once behind each robot's
                                      selector byte, and the kept inputs

Each seed is written as FOLDER/<sha1 of its bytes>, as libFuzzer names its
inputs, so that building again into the same folder adds nothing twice.
"""

import hashlib
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(REPO / "tests"))

from golden import case_file  # noqa: E402


def files(pattern):
    folders = [REPO / "examples", HERE / "robots"]
    return sorted(path for folder in folders for path in folder.rglob(pattern))


def case_inputs(section):
    """The texts of one input section of every golden case that has it."""
    for path in sorted((REPO / "tests" / "cases").rglob("*.case")):
        inputs, _ = case_file.parse_case(path.read_bytes().decode("latin-1"))
        if section in inputs:
            yield inputs[section].encode("latin-1")


def sources():
    return [path.read_bytes() for path in files("*.kog")] + list(case_inputs("source"))


def simulator_inputs():
    return [path.read_bytes() for path in files("*.stdin")] + list(case_inputs("stdin"))


def robot_count():
    # The simulator target links examples/*.kog and robots/*.kog; its first
    # input byte, taken modulo this count, picks one of them.
    return len(list((REPO / "examples").glob("*.kog"))) + len(list((HERE / "robots").glob("*.kog")))


def seeds(target):
    kept = sorted((HERE / "regressions" / target).glob("*"))
    if target == "pipeline":
        yield from sources()
        yield from (path.read_bytes() for path in kept)
    elif target == "simulator":
        inputs = simulator_inputs()
        count = robot_count()
        for robot in range(count):
            for data in inputs:
                yield bytes([robot]) + data
                # The same with the trace on (see simulator_fuzz.cc), where
                # the input is short enough to be traced.
                if len(data) < 256:
                    yield bytes([robot + count]) + data
        yield from (path.read_bytes() for path in kept)
    else:
        raise SystemExit(f"unknown fuzz target {target!r}: pipeline or simulator")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    target, folder = sys.argv[1], Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    count = 0
    for data in seeds(target):
        path = folder / hashlib.sha1(data).hexdigest()
        if not path.exists():
            path.write_bytes(data)
            count += 1
    print(f"{target}: {count} new seeds in {folder}")


if __name__ == "__main__":
    main()
