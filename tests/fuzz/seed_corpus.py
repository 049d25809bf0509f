#!/usr/bin/env python3
"""Builds the seed corpus of a fuzz target from the project's own test inputs.

    seed_corpus.py pipeline FOLDER    every ZEVAREV source of the tests and
                                      examples, and the kept crash inputs
    seed_corpus.py simulator FOLDER   every simulator input of the tests and
                                      examples, once behind each robot's
                                      selector byte, and the kept inputs
    seed_corpus.py hints FOLDER       the pipeline's seeds
    seed_corpus.py cases FOLDER       every cases file of the tests and
                                      examples, and the kept inputs
    seed_corpus.py lsp FOLDER         every source, with its line breaks as
                                      they are, as "\r\n" and as "\r", in the
                                      language server target's positions mode
                                      and opened in a session with requests,
                                      and the kept inputs

Each seed is written as FOLDER/<sha1 of its bytes>, as libFuzzer names its
inputs, so that building again into the same folder adds nothing twice.
"""

import hashlib
import re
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


def cases_files():
    """The examples' cases files, those the golden cases write in their setup
    (each text of a here-document that is no source) and those --make-cases
    writes in them."""
    yield from (path.read_bytes() for path in files("*.cases"))
    for path in sorted((REPO / "tests" / "cases").rglob("*.case")):
        _, expectation = case_file.parse_case(path.read_bytes().decode("latin-1"))
        made = (expectation or {}).get("stdout") or ""
        if made.startswith("# Cases made by"):
            yield made.encode("latin-1")
    here_document = re.compile(r"^cat > (\S+) <<'?END'?\n(.*?)^END$", re.M | re.S)
    for setup in case_inputs("setup"):
        for name, text in here_document.findall(setup.decode("latin-1")):
            if not name.endswith(".kog"):
                yield text.encode("latin-1")


# The language server target (lsp_fuzz.cc): its first byte picks the mode,
# 3 the positions of a text after 16 bytes of positions to probe (two
# little-endian 16-bit numbers each), 0 a session that starts with
# initialize; a session's message bytes are its operations' numbers.
LSP_POSITIONS = 3
LSP_PROBES = bytes([0, 0, 0, 0, 1, 0, 5, 0, 0xFF, 0xFF, 3, 0, 2, 0, 0x64, 0])
LSP_OPEN_RAW = 1
LSP_REQUESTS = bytes([
    4, 0, 7,        # hover at line 0, character 7
    5, 1, 9, 2,     # completion at line 1, character 9, after a space
    6, 1, 9,        # definition
    7, 1, 9, 0,     # references with the declarations
    8,              # document symbols
    9, 1, 9,        # prepare rename
    10, 0, 1, 9,    # rename to "go"
    11, 0, 0, 9, 9, # code actions
    3, 1, 1, 0, 1, 0, 1, 3, 2,  # a change of a range by pieces
    12,             # close
])


def lsp_seeds():
    for source in sources():
        if len(source) > 3000:
            continue
        for text in (source, source.replace(b"\n", b"\r\n"), source.replace(b"\n", b"\r") + b"\r"):
            yield bytes([LSP_POSITIONS]) + LSP_PROBES + text
            yield bytes([0, LSP_OPEN_RAW]) + len(text).to_bytes(2, "little") + text + LSP_REQUESTS


def seeds(target):
    kept = sorted((HERE / "regressions" / target).glob("*"))
    if target in ("pipeline", "hints"):
        yield from sources()
        yield from (path.read_bytes() for path in kept)
    elif target == "cases":
        yield from cases_files()
        yield from (path.read_bytes() for path in kept)
    elif target == "lsp":
        yield from lsp_seeds()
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
        raise SystemExit(f"unknown fuzz target {target!r}: pipeline, simulator, hints, cases or lsp")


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
