#!/usr/bin/env python3
"""A world too large for the memory there is, as --run and --make-cases read it.

    world_beyond_memory_test.py --dodar build/dodar

Under an address-space limit of 512 MiB, a world of 300,000,000 cells (a
size the simulator takes where memory allows) cannot have its strip: both
commands must stop at its size with the simulator's report of a world too
large, and its hint, before reading a cell, with status 1 and nothing on
standard output. Skipped (status 77) where dodar cannot run under such a
limit at all (a sanitizer build reserves far more).
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
LIMIT = 512 << 20
WORLDS = b"1\n300000000 1 2\n"
REPORT = b"Input error: world 1 is too large (300000000 cells)\n  hint: world 1 would have "


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    work = Path(tempfile.mkdtemp(prefix="dodar-world-beyond-memory-"))
    try:
        (work / "stay.kog").write_text("state main { return true; }\n")
        probe = subprocess.run([dodar, "--help"], cwd=work, preexec_fn=limited,
                               capture_output=True)
        if probe.returncode != 0:
            print("skipped: dodar does not run under an address-space limit here")
            return SKIPPED
        failures = []
        for action in ("--run", "--make-cases"):
            result = subprocess.run([dodar, action, "--hints", "stay.kog"], cwd=work,
                                    input=WORLDS, preexec_fn=limited, capture_output=True)
            if (result.returncode, result.stdout) != (1, b"") or not result.stderr.startswith(REPORT):
                failures.append(f"{action}: status {result.returncode}, stdout "
                                f"{result.stdout[:200]!r}, stderr {result.stderr[:200]!r}")
        for failure in failures:
            print(f"FAIL {failure}")
        print("world beyond memory: " + ("failed" if failures else "2 cases passed"))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
