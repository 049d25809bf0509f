#!/usr/bin/env python3
"""gcc and all it started end with dodar, even when dodar is killed by SIGKILL.

    killed_dodar_test.py --dodar build/dodar

A stand-in gcc notes its process id, starts a long sleep (as gcc starts cc1)
and waits for it. Once both run, dodar is killed by SIGKILL, which it cannot
catch; within a few seconds neither may still run. Linux only (elsewhere the
test is skipped with status 77). The C file may stay: SIGKILL leaves dodar no
time to delete it.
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

SKIPPED = 77

STAND_IN = """#!/bin/sh
echo $$ > "$WORK/gcc.pid"
sleep 60 &
echo $! > "$WORK/sleep.pid"
wait
"""


def alive(pid):
    """Whether the process runs: it exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    if not sys.platform.startswith("linux"):
        print("skipped: Linux only")
        return SKIPPED
    work = Path(tempfile.mkdtemp(prefix="dodar-killed-"))
    pids = []
    try:
        (work / "bin").mkdir()
        (work / "bin" / "gcc").write_text(STAND_IN)
        (work / "bin" / "gcc").chmod(0o755)
        (work / "prog.kog").write_text("state main { return true; }\n")
        environment = dict(os.environ, WORK=str(work),
                           PATH=f"{work / 'bin'}:{os.environ.get('PATH', os.defpath)}")
        process = subprocess.Popen([dodar, "prog.kog"], cwd=work, env=environment,
                                   stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not (work / "sleep.pid").exists() and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(0.1)  # the pid files are complete
        pids = [int((work / name).read_text()) for name in ("gcc.pid", "sleep.pid")]
        process.send_signal(signal.SIGKILL)
        process.wait()
        deadline = time.monotonic() + 5
        while any(alive(pid) for pid in pids) and time.monotonic() < deadline:
            time.sleep(0.05)
        left = [pid for pid in pids if alive(pid)]
        if left:
            print(f"FAIL still running after dodar was killed: {left}")
            return 1
        print("killed dodar: 1 case passed")
        return 0
    finally:
        for pid in pids:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
