"""The stand-in gcc of the tests and the benchmark, fake_gcc.sh: dodar finds
it first on the search path as "gcc". It records its arguments, runs a
case's shell lines, and then does what the environment tells it, with the
same variables as the Windows stand-in (tests/windows/fake_gcc.c):

  DODAR_FAKE_GCC         "record N": exit with status N, compile nothing
                         "record-c": keep a copy of the C file (the first
                         argument), then compile
                         "kill": end as killed by SIGKILL
                         "real" (or unset): compile
  DODAR_FAKE_GCC_RECORD  the folder for the files "argv" (the arguments,
                         one per line), "c-file" and "script-failed"
  DODAR_FAKE_GCC_REAL    the real compiler
  DODAR_FAKE_GCC_PATH    the search path the real compiler runs with
  DODAR_FAKE_GCC_SCRIPT  a file of shell lines, run (after the recording,
                         before the rest) with the arguments as $1, $2, ...;
                         when they fail, "script-failed" holds their errors

Compiling runs the real compiler with "-Werror" appended, in place of the
stand-in. This module reads a case's behaviour and installs the stand-in.
"""

import os
from pathlib import Path

STAND_IN = Path(__file__).resolve().with_name("fake_gcc.sh")


def behaviour_of(text):
    """(mode, status, shell lines) of a case's `gcc` section: the behaviour on
    its first line, the lines after it; ("real", 0, b"") for None."""
    if text is None:
        return "real", 0, b""
    first, _, script = text.partition("\n")
    words = first.split()
    if words == ["real"] or not words:
        return "real", 0, script.encode("latin-1")
    if len(words) == 2 and words[0] == "record" and words[1].isdigit():
        return "record", int(words[1]), script.encode("latin-1")
    if words in (["record-c"], ["kill"], ["missing"]):
        return words[0], 0, script.encode("latin-1")
    raise ValueError(f"unknown gcc behaviour {' '.join(words)!r}")


def install(root, mode, status, script, search_path, real_gcc):
    """Puts the stand-in into `root`/bin (or, for "missing", nothing into an
    empty folder) and returns (the search path for dodar, the variables that
    tell the stand-in what to do). Its records go to `root`/record, which
    must exist."""
    if mode == "missing":
        if script.strip():
            raise ValueError("a missing gcc runs no shell lines")
        empty = Path(root) / "empty"
        empty.mkdir()
        return str(empty), {}
    bin_dir = Path(root) / "bin"
    bin_dir.mkdir()
    os.symlink(STAND_IN, bin_dir / "gcc")
    variables = {
        "DODAR_FAKE_GCC": f"record {status}" if mode == "record" else mode,
        "DODAR_FAKE_GCC_RECORD": str(Path(root) / "record"),
        "DODAR_FAKE_GCC_REAL": real_gcc or "",
        "DODAR_FAKE_GCC_PATH": search_path,
    }
    if script.strip():
        (Path(root) / "script.sh").write_bytes(script)
        variables["DODAR_FAKE_GCC_SCRIPT"] = str(Path(root) / "script.sh")
    return str(bin_dir) + os.pathsep + search_path, variables
