#!/usr/bin/env python3
"""gcc and all it started, and the workers of --test, end with dodar, even
when dodar is killed by SIGKILL.

    killed_dodar_test.py --dodar build/dodar

A stand-in gcc notes its process id, starts a long sleep (as gcc starts cc1)
and waits for it. Once both run, dodar is killed by SIGKILL, which it cannot
catch; within a few seconds neither may still run. The C file may stay:
SIGKILL leaves dodar no time to delete it.

Then dodar --test checks programs whose runs take minutes; once its workers
run, dodar is ended by SIGTERM and, in a second run, by SIGKILL (as an
autograder's time limit ends it), and within a few seconds no worker may
still run.

Last, one worker is killed while it runs: its program's cases fail as
stopped unexpectedly, and the other program's results stand. Linux only
(elsewhere the test is skipped with status 77).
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


# The bubble sort of the examples: on a long row of rocks in falling order it
# makes billions of calls, and never stands twice as it stood before.
SORT = Path(__file__).resolve().parents[2] / "examples" / "bubble_sort.kog"


def children(pid):
    """The process ids of pid's children."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listed:
            return [int(child) for child in listed.read().split()]
    except OSError:
        return []


def workers_end_with_dodar(dodar, how):
    """A failure, or None when every worker ended with dodar."""
    work = Path(tempfile.mkdtemp(prefix="dodar-workers-"))
    workers = []
    try:
        size = 100000
        world = " ".join(str(size - i) for i in range(size))
        (work / "cases.txt").write_text(f"case: long\nworld: {size} {world}\nfinal: 1\n")
        for name in ("a.kog", "b.kog", "c.kog"):
            shutil.copyfile(SORT, work / name)
        process = subprocess.Popen(
            [dodar, "--test", "cases.txt", "--max-calls", "999999999999999", "a.kog", "b.kog",
             "c.kog"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not workers and time.monotonic() < deadline:
            time.sleep(0.05)
            workers = children(process.pid)
        if not workers:
            process.kill()
            process.wait()
            return "no worker started"
        time.sleep(0.2)
        workers = children(process.pid)
        process.send_signal(how)
        process.wait()
        deadline = time.monotonic() + 5
        while any(alive(pid) for pid in workers) and time.monotonic() < deadline:
            time.sleep(0.05)
        left = [pid for pid in workers if alive(pid)]
        return f"workers still running after {how.name}: {left}" if left else None
    finally:
        for pid in workers:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


def killed_worker_fails_only_its_program(dodar):
    """A failure, or None when only the killed worker's program failed."""
    work = Path(tempfile.mkdtemp(prefix="dodar-worker-killed-"))
    try:
        shutil.copyfile(SORT, work / "a.kog")
        (work / "b.kog").write_text("state main { return true; }\n")
        size = 100000
        world = " ".join(str(size - i) for i in range(size))
        (work / "cases.txt").write_text(
            f"case: quick\nworld: 1 0\nfinal: -\n\ncase: long\nworld: {size} {world}\nfinal: 1\n")
        process = subprocess.Popen(
            [dodar, "--test", "cases.txt", "--max-calls", "999999999999999", "a.kog", "b.kog"],
            cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 30
        while not children(process.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        # By now b.kog's worker has long ended (or, on one processor, not
        # started): what runs is a.kog's, on its long case.
        time.sleep(1)
        for pid in children(process.pid):
            os.kill(pid, signal.SIGKILL)
        out, _ = process.communicate(timeout=60)
        expected = [
            "a.kog: 0 of 2 cases passed",
            "  error   quick: the check of this program stopped unexpectedly",
            "  error   long: the check of this program stopped unexpectedly",
            "b.kog: 1 of 2 cases passed",
            "  passed  quick",
            "  wrong   long: cell 0 should hold 1, but holds 100000",
        ]
        lines = [line for line in out.splitlines() if not line.lstrip().startswith("trace:")]
        if lines[:len(expected)] != expected or process.returncode != 1:
            return f"after a worker was killed (status {process.returncode}):\n{out}"
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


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
        failures = [f"gcc still running after dodar was killed: {left}"] if left else []
        for how in (signal.SIGTERM, signal.SIGKILL):
            failure = workers_end_with_dodar(dodar, how)
            if failure:
                failures.append(failure)
        failure = killed_worker_fails_only_its_program(dodar)
        if failure:
            failures.append(failure)
        for failure in failures:
            print(f"FAIL {failure}")
        if failures:
            return 1
        print("killed dodar: 4 cases passed")
        return 0
    finally:
        for pid in pids:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
