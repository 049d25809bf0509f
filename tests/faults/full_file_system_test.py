#!/usr/bin/env python3
"""dodar writing its C file onto a full file system.

    full_file_system_test.py --dodar build/dodar

A tiny tmpfs is mounted in a temporary folder and dodar is told to put its
output there, so that creating or writing the C file fails part-way with "No
space left on device", as on a full disk. Each case checks the one-line
report, the exit status, that gcc never ran, that the source is unchanged and
which files were left on the small file system. Mounting needs root (or the
right to mount); where it is refused the test is skipped with status 77.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from golden import fake_gcc  # noqa: E402

SOURCE = b"state main { return true; }\n"
SKIPPED = 77

# (tmpfs options, dodar's report, files left on the tmpfs). The C text is
# longer than 8 KiB (the prelude alone is), so a tmpfs of two pages takes its
# start and then refuses the rest, and the part written is deleted again;
# with one inode, no file can be created.
CASES = [
    ("size=8k", "disk/prog.zevarev.c: writeFile: resource exhausted (No space left on device)\n",
     []),
    ("size=64k,nr_inodes=1",
     "disk/prog.zevarev.c: openFile: resource exhausted (No space left on device)\n", []),
]

def run_case(dodar, options, report, left):
    """A list of failures (empty when the case passes), or None when the
    machine does not let us mount a tmpfs."""
    root = Path(tempfile.mkdtemp(prefix="dodar-full-fs-"))
    disk = root / "disk"
    mounted = False
    try:
        disk.mkdir()
        (root / "prog.kog").write_bytes(SOURCE)
        (root / "record").mkdir()
        path, variables = fake_gcc.install(root, "record", 0, b"", os.defpath, None)

        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(disk)],
                               capture_output=True)
        if mount.returncode != 0:
            return None
        mounted = True

        environment = dict(os.environ, LC_ALL="C", PATH=path, **variables)
        result = subprocess.run([dodar, "prog.kog", "-o", "disk/prog"], cwd=root,
                                env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=120)
        failures = []
        if result.returncode != 1:
            failures.append(f"exit status {result.returncode}, not 1")
        if result.stdout.decode("latin-1") != report:
            failures.append(f"stdout {result.stdout!r}, not {report!r}")
        if result.stderr:
            failures.append(f"stderr {result.stderr!r}")
        if (root / "record" / "argv").exists():
            failures.append("gcc ran")
        if (root / "prog.kog").read_bytes() != SOURCE:
            failures.append("the source changed")
        if sorted(os.listdir(disk)) != left:
            failures.append(f"left {sorted(os.listdir(disk))}, not {left}")
        return failures
    finally:
        if mounted:
            subprocess.run(["umount", str(disk)], check=False)
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)

    failed = False
    for options, report, left in CASES:
        failures = run_case(dodar, options, report, left)
        if failures is None:
            print("skipped: this machine does not let the test mount a tmpfs")
            return SKIPPED
        for failure in failures:
            print(f"FAIL tmpfs {options}: {failure}")
        failed = failed or bool(failures)
    print("full file system: " + ("failed" if failed else f"{len(CASES)} cases passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
