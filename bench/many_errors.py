#!/usr/bin/env python3
"""Peak memory of dodar on a source of nothing but errors, against its size.

One state of N statements `call x;` (x is declared nowhere), so that every
statement is an error: dodar's peak resident memory, measured by
/usr/bin/time, as a multiple of the source's size, and its time; with
`--before`, the same for a dodar built from an earlier commit.

  bench/many_errors.py --dodar build/dodar [--before OLD_DODAR] [--calls 1200000]
"""
import argparse
import subprocess
import tempfile
import time
from pathlib import Path


def measure(dodar, source):
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", str(dodar), str(source), "-o",
                             str(source.with_suffix(""))],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    return elapsed, int(result.stderr.splitlines()[-1]) * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--before", type=Path, help="a dodar of an earlier commit")
    parser.add_argument("--calls", type=int, default=1_200_000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="many-errors-") as folder:
        source = Path(folder) / "errors.kog"
        source.write_text("state main {\n" + "call x;\n" * args.calls + "return true; }\n")
        size = source.stat().st_size
        print(f"{args.calls:,} errors in a source of {size / 1e6:.1f} MB")
        print()
        print("| dodar | time s | peak MB | peak / source |")
        print("|---|---|---|---|")
        for title, dodar in (("this one", args.dodar), ("before", args.before)):
            if dodar is not None:
                elapsed, peak = measure(dodar.resolve(), source)
                print(f"| {title} | {elapsed:.2f} | {peak / 1e6:.0f} | {peak / size:.1f} |")


if __name__ == "__main__":
    main()
