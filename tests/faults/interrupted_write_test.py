#!/usr/bin/env python3
"""dodar asked to end while it writes its C file.

    interrupted_write_test.py --dodar build/dodar

A program of two million calls makes a C file of about 100 MB. As soon as
the C file appears, dodar gets SIGINT (as from Ctrl-C) or SIGTERM; it must
stop writing, delete the C file, never start gcc, and end by that same
signal, leaving the source as it was.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from golden import fake_gcc  # noqa: E402

SOURCE = b"state main {\n" + b"    call move_left;\n" * 2_000_000 + b"    return true;\n}\n"


def run_case(dodar, sent):
    """A list of failures, empty when the case passes."""
    root = Path(tempfile.mkdtemp(prefix="dodar-interrupted-"))
    try:
        (root / "prog.kog").write_bytes(SOURCE)
        (root / "record").mkdir()
        path, variables = fake_gcc.install(root, "record", 0, b"", os.defpath, None)
        environment = dict(os.environ, LC_ALL="C", PATH=path, **variables)
        c_file = root / "prog.zevarev.c"
        process = subprocess.Popen([dodar, "prog.kog"], cwd=root, env=environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while not c_file.exists() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        if process.poll() is None:
            process.send_signal(sent)
        out, err = process.communicate(timeout=120)
        failures = []
        if process.returncode != -sent:
            failures.append(f"status {process.returncode}, not killed by {sent}")
        if out or err:
            failures.append(f"printed {out[:200]!r} {err[:200]!r}")
        if (root / "record" / "argv").exists():
            failures.append("gcc ran")
        if c_file.exists():
            failures.append("the C file was left")
        if (root / "prog.kog").read_bytes() != SOURCE:
            failures.append("the source changed")
        return failures
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    failed = False
    for sent in (signal.SIGINT, signal.SIGTERM):
        for failure in run_case(dodar, sent):
            print(f"FAIL {signal.Signals(sent).name}: {failure}")
            failed = True
    print("interrupted write: " + ("failed" if failed else "2 cases passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
