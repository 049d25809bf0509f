#!/usr/bin/env python3
"""Golden-file tests for dodar: runs the cases under tests/cases/ (or the
named groups, cases or case files) and compares what happened with each
case's expectation; `--update` rewrites the expectations that differ, after
printing the difference for review. See README.md beside this file.
"""

import argparse
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from golden import runner  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    parser.add_argument("--cases", default=str(runner.REPO / "tests" / "cases"),
                        help="the cases folder")
    parser.add_argument("--prelude",
                        help="the simulator prelude (default: the runtime's pieces, joined)")
    parser.add_argument("--update", action="store_true", help="rewrite expectations that differ")
    parser.add_argument("--jobs", type=int, default=2, help="cases run at once (default 2)")
    parser.add_argument("--timeout", type=int, default=runner.DODAR_TIMEOUT,
                        help="seconds per dodar run")
    parser.add_argument(
        "selectors", nargs="*", help="groups (cmdline), cases (cmdline/missing_source) or paths"
    )
    options = parser.parse_args()

    config = runner.Config(options.dodar, options.update, options.timeout, options.prelude)
    if not os.access(config.dodar, os.X_OK):
        raise SystemExit(f"{options.dodar}: not an executable")
    try:
        cases = runner.select_cases(options.cases, options.selectors)
    except runner.CaseError as error:
        raise SystemExit(str(error))
    if not cases:
        raise SystemExit("no case selected")

    counts = {"pass": 0, "fail": 0, "updated": 0}
    runner.check_all(lambda case: runner.check_case(case, config), cases, options.jobs, counts)

    if counts["updated"]:
        print(f"updated {counts['updated']} expectation(s); review the differences above")
    print(f"golden: {counts['pass'] + counts['updated']} passed, {counts['fail']} failed")
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
