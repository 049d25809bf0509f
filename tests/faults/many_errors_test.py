#!/usr/bin/env python3
"""dodar's memory on a source of nothing but errors.

    many_errors_test.py --dodar build/dodar

One state of 4,000,000 calls of an undeclared state (32 MB) is checked
under an address-space limit of 512 MiB: every error must be printed, in
order, with status 1, where keeping them all before printing needed more
than twenty times the source. Skipped (status 77) where dodar cannot run
under such a limit at all (a sanitizer build reserves far more).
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
CALLS = 4_000_000
LIMIT = 512 << 20


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    work = Path(tempfile.mkdtemp(prefix="dodar-many-errors-"))
    try:
        (work / "ok.kog").write_text("state main { return true; }\n")
        probe = subprocess.run([dodar, "--help"], cwd=work, preexec_fn=limited,
                               capture_output=True)
        if probe.returncode != 0:
            print("skipped: dodar does not run under an address-space limit here")
            return SKIPPED
        (work / "errors.kog").write_text("state main {\n" + "call x;\n" * CALLS
                                         + "return true; }\n")
        result = subprocess.run([dodar, "errors.kog"], cwd=work, preexec_fn=limited,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        failures = []
        if result.returncode != 1:
            failures.append(f"status {result.returncode}, not 1")
        if result.stdout:
            failures.append(f"stdout {result.stdout[:200]!r}")
        reports = result.stderr.count(b"State 'x' not declared.")
        if reports != CALLS:
            failures.append(f"{reports} reports, not {CALLS}")
        last = f"errors.kog:{CALLS + 1}:1: error:".encode()
        if last not in result.stderr[-200:]:
            failures.append(f"the last report is not of line {CALLS + 1}")
        for failure in failures:
            print(f"FAIL {failure}")
        print("many errors: " + ("failed" if failures else "1 case passed"))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
