#!/usr/bin/env python3
"""Time of dodar on a source with one syntax error, against the same source without it.

Three shapes of about SIZE MB, each written twice, differing in one ";" near
the end (missing in the erroneous copy, so that the parser stops there with a
report):

  flat     one state of one statement a line
  nested   one state whose then statements nest as deep as the size allows
  states   many states of indented lines (generate.py's realistic shape)

None of them declares a state main, so the correct copy stops after the
checker; the row's ratio is the erroneous copy's time over the correct one's.
With `--before`, a dodar built from an earlier commit is timed on the same
files.

  bench/syntax_error.py --dodar build/dodar [--before OLD_DODAR] [--size 28] [--runs 3]
"""
import argparse
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from run import generate, median_run  # noqa: E402


def write_pair(shape, size_mb, folder):
    """The correct and the erroneous copy of one shape."""
    target = int(size_mb * 1_000_000)
    if shape == "flat":
        line = "    call move_left;\n"
        body = "state flat {\n" + line * (target // len(line))
        tail = "    return true;\n}\n"
    elif shape == "nested":
        depth = max(1, target // len("then {\n} else { return false; }\n"))
        body = "state deep {\n" + "then {\n" * depth
        tail = "return true;\n" + "} else { return false; }\n" * depth + "}\n"
    else:
        states = Path(folder) / "states.kog"
        generate(["source", size_mb, "nomain"], states)
        body = states.read_text() + "state last {\n"
        tail = "    return true;\n}\n"
    correct = Path(folder) / f"{shape}.kog"
    erroneous = Path(folder) / f"{shape}_error.kog"
    correct.write_text(body + tail)
    erroneous.write_text(body + tail.replace(";", "", 1))
    return correct, erroneous


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True, type=Path)
    parser.add_argument("--before", type=Path, help="a dodar built from an earlier commit")
    parser.add_argument("--size", type=float, default=28, help="MB of each source")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--shapes", default="flat,nested,states")
    args = parser.parse_args()
    dodars = [("this one", args.dodar.resolve())]
    if args.before:
        dodars.append(("before", args.before.resolve()))
    print("| shape | dodar | without the error s | with it s | ratio | peak MB with it |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="syntax-error-") as folder:
        for shape in args.shapes.split(","):
            correct, erroneous = write_pair(shape, args.size, folder)
            for title, dodar in dodars:
                times = {}
                for source, expected in ((correct, "main"), (erroneous, "unexpected")):
                    argv = [str(dodar), source.name, "-o", source.stem]
                    elapsed, peak, codes = median_run(argv, folder, None, args.runs)
                    report = (Path(folder) / "err.txt").read_text(errors="replace")
                    if codes != {1} or expected not in report:
                        sys.exit(f"{dodar} on {source.name}: status {codes}, {report[:200]!r}")
                    times[source] = (elapsed, peak)
                clean, broken = times[correct][0], times[erroneous][0]
                print(f"| {shape} | {title} | {clean:.2f} | {broken:.2f} | {broken / clean:.2f} "
                      f"| {times[erroneous][1] / 1e6:.0f} |")


if __name__ == "__main__":
    main()
