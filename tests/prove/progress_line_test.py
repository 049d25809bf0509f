#!/usr/bin/env python3
"""The progress line of a long proof, on a terminal and nowhere else.

    progress_line_test.py --dodar build/dodar

dodar --prove=8 runs with its standard error on a pseudo-terminal: once a
second has passed, a line "Proving: P% of N worlds run" must appear there,
drawn over itself with carriage returns, and nothing else may; standard
output, a pipe, holds nothing yet. The proof is then stopped (it would take
seconds more). With standard error a pipe, a short proof writes nothing
there (the golden cases check that for every proof). POSIX only (elsewhere
skipped with status 77).
"""

import argparse
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIPPED = 77
# A bubble sort: some seconds for the worlds of 1 to 8 cells.
PROGRAM = Path(__file__).resolve().parents[2] / "examples" / "bubble_sort.kog"
LINE = re.compile(rb"\rProving: (\d{1,3})% of 7685704 worlds run")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    try:
        import pty
    except ImportError:
        print("skipped: no pseudo-terminals here")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="dodar-progress-") as work:
        program = Path(work) / "sort.kog"
        program.write_text(PROGRAM.read_text())
        leader, follower = pty.openpty()
        started = time.monotonic()
        proof = subprocess.Popen([dodar, "--prove=8", str(program)], stdout=subprocess.PIPE,
                                 stderr=follower, stdin=subprocess.DEVNULL)
        os.close(follower)
        seen = b""
        try:
            # The first line comes after a second; a loaded machine may take longer.
            while not LINE.search(seen) and time.monotonic() - started < 60:
                ready, _, _ = select.select([leader], [], [], 1)
                if ready:
                    try:
                        seen += os.read(leader, 4096)
                    except OSError:
                        break
                if proof.poll() is not None:
                    break
            shown_after = time.monotonic() - started
        finally:
            proof.send_signal(signal.SIGTERM)
            output, _ = proof.communicate(timeout=60)
            os.close(leader)
    failures = []
    if not LINE.search(seen):
        failures.append(f"no progress line on the terminal, only {seen!r}")
    elif shown_after < 1:
        failures.append(f"the progress line came after {shown_after:.2f} s, before a second")
    # Only progress lines, each drawn over the one before.
    if LINE.sub(b"", seen).replace(b"\r", b"").strip():
        failures.append(f"more than the progress line on the terminal: {seen!r}")
    if output:
        failures.append(f"standard output of a stopped proof is not empty: {output!r}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the progress line shows on a terminal")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
