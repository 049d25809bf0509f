#!/usr/bin/env python3
"""The compiler's folders are layers: base, frontend, checker, hints,
runtime, backend, lsp (the language server), platform (the operating
system), grading (class checking and proofs), driver, then main.cc and the
engine. A file may include only from its own folder and the folders before
it in that order, so that what every stage shares stays below the stages and
no stage reaches into a later one.

    layers_test.py [REPO]

Prints each include that points up, and fails when there is one.
"""

import re
import sys
from pathlib import Path

LAYERS = ["base", "frontend", "checker", "hints", "runtime", "backend", "lsp", "platform", "grading",
          "driver"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/', re.MULTILINE)


def upward_includes(repo):
    found = []
    # The hosts of the layers, main.cc and the engine, stand above them all.
    hosts = [repo / "main.cc"] + sorted((repo / "engine").glob("*.cc"))
    sources = [(path, len(LAYERS)) for path in hosts]
    for rank, layer in enumerate(LAYERS):
        for path in sorted((repo / layer).rglob("*")):
            if path.suffix in (".h", ".cc", ".c"):
                sources.append((path, rank))
    for path, rank in sources:
        text = path.read_text(encoding="latin-1")
        for folder in INCLUDE.findall(text):
            if folder in LAYERS and LAYERS.index(folder) > rank:
                found.append(f"{path.relative_to(repo)} includes from {folder}/")
            elif folder == "tests":
                found.append(f"{path.relative_to(repo)} includes from tests/")
    return found


def main():
    repo = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]
    found = upward_includes(repo)
    for line in found:
        print(line)
    print(f"layers: {len(found)} include(s) pointing up")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
