#!/usr/bin/env python3
"""The link of a disproved program that opens its first failing world in
the playground installed beside dodar.

    open_link_test.py --dodar build/dodar

dodar is copied into a prefix of its own (bin/dodar, with the playground
page at share/dodar/zevarev-playground.html, in a folder whose name needs
percent-encoding); --prove of a program that fails must then end its
lines with "open:" and a file: address of that page whose fragment holds,
as the page's own Share writes them, the program's name, its exact text
and the failing world as the simulator's input. Without the page, or for a
program that is not UTF-8 text, no such line is shown. POSIX only (status
77 elsewhere).
"""
import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
from pathlib import Path

SKIPPED = 77
# Fails on a world whose cell 0 holds a rock: the ground is full there.
FALLS = "// Puts down nothing on cell 0.\nstate main {\n    call put_down_left;\n    return true;\n}\n"


def decoded(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def prove(dodar, work, name):
    run = subprocess.run([dodar, "--prove=2", name], cwd=work, capture_output=True)
    lines = run.stdout.decode("utf-8", "replace").splitlines()
    opened = [line.split("open:", 1)[1].strip() for line in lines if line.startswith("  open:")]
    worlds = [line.split("world:", 1)[1].strip() for line in lines if line.startswith("  world:")]
    return run.returncode, opened, worlds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    dodar = os.path.abspath(parser.parse_args().dodar)
    if not sys.platform.startswith("linux"):
        print("skipped: dodar finds its own file on Linux only")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory(prefix="dodar-open-link-") as folder:
        prefix = Path(folder) / "a prefix#1"
        (prefix / "bin").mkdir(parents=True)
        copied = prefix / "bin" / "dodar"
        shutil.copy2(dodar, copied)
        work = Path(folder) / "work"
        work.mkdir()
        (work / "falls.kog").write_text(FALLS)
        (work / "latin.kog").write_bytes(FALLS.replace("nothing", "nichts \xfc").encode("latin-1"))

        status, opened, worlds = prove(str(copied), work, "falls.kog")
        if status != 1 or opened:
            failures.append(f"without the page: status {status}, links {opened}")

        page = prefix / "share" / "dodar" / "zevarev-playground.html"
        page.parent.mkdir(parents=True)
        page.write_text("<!doctype html><title>playground</title>\n")
        status, opened, worlds = prove(str(copied), work, "falls.kog")
        if len(opened) != 1:
            failures.append(f"with the page: {len(opened)} links, not 1")
        else:
            address, _, fragment = opened[0].partition("#")
            if urllib.parse.unquote(urllib.parse.urlparse(address).path) != str(page):
                failures.append(f"the link's page is {address}, not {page}")
            fields = urllib.parse.parse_qs(fragment)
            if fields.get("name") != ["falls.kog"]:
                failures.append(f"the link names the program {fields.get('name')}")
            if decoded(fields["program"][0]).decode() != FALLS:
                failures.append("the link's program is not the program's text")
            if decoded(fields["worlds"][0]).decode() != f"1\n{worlds[0]}\n":
                failures.append(f"the link's worlds are not the world shown, {worlds[0]}")
        status, opened, _ = prove(str(copied), work, "latin.kog")
        if opened:
            failures.append("a program that is not UTF-8 gets a link the page cannot open")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the first failing world opens in the installed playground")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
