#!/usr/bin/env python3
"""The manual's synopsis (docs/dodar.1) names exactly the options that
`dodar --help` lists, so that neither gains an option the other lacks.

    manual_test.py DODAR [REPO]
"""

import re
import subprocess
import sys
from pathlib import Path


def main():
    dodar = sys.argv[1]
    repo = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).resolve().parents[1]
    help_text = subprocess.run([dodar, "--help"], capture_output=True, text=True, check=True).stdout
    # The option lines, before the examples.
    listed = set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", help_text.split("\nExamples:")[0]))
    manual = (repo / "docs" / "dodar.1").read_text()
    synopsis = manual[manual.index(".SH SYNOPSIS"):manual.index(".SH DESCRIPTION")]
    # Without the changes of font and with the dashes as typed.
    synopsis = re.sub(r"\\f[BIRP]", "", synopsis).replace("\\-", "-")
    named = set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", synopsis))
    if listed != named:
        print(f"the synopsis and --help differ:\n  only in --help:    {sorted(listed - named)}\n"
              f"  only in the manual: {sorted(named - listed)}")
        return 1
    print(f"manual: the synopsis names the {len(listed)} options of --help")
    return 0


if __name__ == "__main__":
    sys.exit(main())
