#!/usr/bin/env python3
"""What building dodar costs: the README's first command on a fresh clone.

The command is the first line of the README's first ```sh block (configure
the default preset, build dodar, compile and run the example). It runs in a
fresh clone of a commit (default HEAD: what is not committed is not
measured), and its processor time (user + sys of every process it starts)
and wall time are taken; then the size of build/dodar, and of a copy of it
stripped of its symbols and debugging information.

A second fresh clone runs the same command with every compile and link
going through a launcher (this script, with --record) that takes each
one's processor time: the table shows the translation units of the tree
that took the most, the link of dodar, and what the rest of the command
took (CMake with its checks of the compilers, make, the archives, the
launcher itself, the example). The launcher reads each compile's dependency
file to tell which translation units include nlohmann/json.

With --runs N the command runs N times, each in a clone of its own, and
the figures are the medians. Prints dated Markdown tables, and the
targets: the command within 60 s of processor time, and the stripped
dodar under 1 MB.

  bench/build_cost.py [--commit HEAD] [--runs 1] [--top 10]
"""
import argparse
import json
import os
import platform
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import date
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]


def record(log, command):
    """Runs one compile or link, `command`, and appends its processor time
    to `log`, as a launcher of CMake's; returns the command's status."""
    pid = os.fork()
    if pid == 0:
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    output = command[command.index("-o") + 1] if "-o" in command else ""
    source = command[command.index("-c") + 1] if "-c" in command else None
    json_included = False
    if "-MF" in command:
        depends = Path(command[command.index("-MF") + 1])
        json_included = depends.is_file() and "nlohmann/json.hpp" in depends.read_text()
    with open(log, "a") as out:
        out.write(json.dumps({"source": source, "output": output, "json": json_included,
                              "seconds": usage.ru_utime + usage.ru_stime}) + "\n")
    return os.waitstatus_to_exitcode(status)


def quick_start(readme):
    """The first command line of the README's first ```sh block."""
    block = re.search(r"^```sh\n(.*?)^```", readme, re.S | re.M)
    lines = [line for line in block.group(1).splitlines() if line and not line.startswith("#")]
    return lines[0]


def clone(commit, folder):
    subprocess.run(["git", "clone", "--quiet", "--no-checkout", str(REPO), str(folder)], check=True)
    subprocess.run(["git", "-C", str(folder), "checkout", "--quiet", "--detach", commit],
                   check=True)


def run_command(command, folder, environment=None):
    """(processor seconds, wall seconds) of `command` run by bash in `folder`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    result = subprocess.run(["bash", "-c", command], cwd=folder, env=environment,
                            capture_output=True, text=True)
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        raise SystemExit(f"{command}\nfailed in {folder}:\n{result.stdout}{result.stderr}")
    return (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime), wall


def machine():
    cpu = "unknown processor"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    memory = Path("/proc/meminfo").read_text().split("\n", 1)[0].split()[1]
    gxx = subprocess.run(["g++", "--version"], capture_output=True, text=True).stdout
    return (f"{os.cpu_count()} cores of {cpu}, {int(memory) / 2**20:.0f} GiB of memory, "
            f"Linux {platform.release()}, {gxx.splitlines()[0]}")


# What the sections of the stripped dodar hold, by the start of their names
# (the first group that matches; .init_array is data, .init code).
SECTIONS = [("data", (".data", ".init_array", ".fini_array", ".got", ".tdata")),
            ("code", (".text", ".init", ".fini", ".plt")), ("constant data", (".rodata",)),
            ("tables that unwind exceptions", (".eh_frame", ".gcc_except_table"))]


def sections(binary):
    """Bytes of the file in each group of SECTIONS, then in the other
    sections (dynamic linking, notes) and in none (headers, alignment)."""
    sizes = dict.fromkeys(["code", "constant data", "tables that unwind exceptions", "data",
                           "dynamic linking and notes"], 0)
    listed = 0
    for line in subprocess.run(["size", "-A", str(binary)], capture_output=True, text=True,
                               check=True).stdout.splitlines()[2:]:
        fields = line.split()
        if len(fields) != 3 or fields[0] in (".bss", ".tbss"):
            continue
        size = int(fields[1])
        listed += size
        group = next((name for name, starts in SECTIONS if fields[0].startswith(starts)),
                     "dynamic linking and notes")
        sizes[group] += size
    sizes["headers and alignment"] = binary.stat().st_size - listed
    return sizes


def megabytes(size):
    return f"{size / 1e6:.2f} MB ({size:,} bytes)"


def measure(commit, runs, work):
    """The command and, over `runs` fresh clones, its processor and wall
    seconds; then dodar's size, its stripped size and the stripped sections."""
    cpu, wall = [], []
    for run in range(runs):
        tree = work / f"clone{run}"
        clone(commit, tree)
        command = quick_start((tree / "README.md").read_text())
        seconds, elapsed = run_command(command, tree)
        cpu.append(seconds)
        wall.append(elapsed)
        dodar = tree / "build" / "dodar"
        stripped = work / "dodar.stripped"
        subprocess.run(["strip", "-o", str(stripped), str(dodar)], check=True)
        sizes = dodar.stat().st_size, stripped.stat().st_size, sections(stripped)
        shutil.rmtree(tree)
    return command, statistics.median(cpu), statistics.median(wall), sizes


def recorded(commit, command, work):
    """The processor seconds of `command` in a fresh clone with every compile
    and link timed by the launcher; the translation units of the tree (with
    their names from its top), most costly first; and the links of dodar.
    CMake's own checks of the compilers go through the launcher too, and
    are left out of both."""
    tree = work / "recorded"
    clone(commit, tree)
    log = work / "record.log"
    launcher = work / "launcher"
    launcher.write_text(f'#!/bin/sh\nexec "{sys.executable}" "{Path(__file__).resolve()}" '
                        f'--record "{log}" "$@"\n')
    launcher.chmod(0o755)
    environment = dict(os.environ)
    for variable in ("CMAKE_C_COMPILER_LAUNCHER", "CMAKE_CXX_COMPILER_LAUNCHER",
                     "CMAKE_CXX_LINKER_LAUNCHER"):
        environment[variable] = str(launcher)
    seconds, _ = run_command(command, tree, environment)
    units, links = [], []
    for step in map(json.loads, log.read_text().splitlines()):
        if step["source"] is None:
            if Path(step["output"]).name == "dodar":
                links.append(step)
            continue
        name = os.path.relpath(step["source"], tree)
        if not name.startswith("..") and "CMakeFiles" not in Path(name).parts:
            units.append(dict(step, name=name))
    units.sort(key=lambda unit: -unit["seconds"])
    return seconds, units, links


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--commit", default="HEAD")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--top", type=int, default=10)
    args = parser.parse_args()
    commit = subprocess.run(["git", "-C", str(REPO), "rev-parse", "--short", args.commit],
                            capture_output=True, text=True, check=True).stdout.strip()
    load = os.getloadavg()[0]
    with tempfile.TemporaryDirectory(prefix="dodar-build-cost-") as folder:
        work = Path(folder)
        command, total, wall, (size, stripped, parts) = measure(commit, args.runs, work)
        recorded_total, units, links = recorded(commit, command, work)
    load_after = os.getloadavg()[0]
    json_units = sorted(unit["name"] for unit in units if unit["json"])

    print(f"Building dodar at {commit}, {date.today().isoformat()}: {machine()}; "
          f"load average {load:.1f} at the start, {load_after:.1f} at the end.")
    print(f"\nThe README's first command, `{command}`, in a fresh clone"
          + (f" (medians of {args.runs} runs, each in a clone of its own)" if args.runs > 1 else "")
          + ":\n")
    print("| figure | measured |")
    print("|---|---:|")
    print(f"| processor time (user + sys) | {total:.1f} s |")
    print(f"| wall time | {wall:.1f} s |")
    print(f"| build/dodar | {megabytes(size)} |")
    print(f"| build/dodar stripped | {megabytes(stripped)} |")
    print(f"| translation units that include nlohmann/json | {len(json_units)} of {len(units)}"
          f"{': ' + ', '.join(json_units) if json_units else ''} |")

    print("\nWhat the stripped dodar holds:\n")
    print("| sections | bytes | share |")
    print("|---|---:|---:|")
    for name, part in parts.items():
        print(f"| {name} | {part:,} | {part / stripped:.0%} |")

    print(f"\nWhere the processor time went, compile by compile (another run, "
          f"{recorded_total:.1f} s in all with the launcher):\n")
    print("| translation unit | processor s | share |")
    print("|---|---:|---:|")

    def row(name, seconds):
        print(f"| {name} | {seconds:.2f} | {seconds / recorded_total:.0%} |")

    for unit in units[:args.top]:
        row(unit["name"], unit["seconds"])
    if units[args.top:]:
        row(f"the other {len(units[args.top:])}", sum(unit["seconds"] for unit in units[args.top:]))
    linked = sum(step["seconds"] for step in links)
    row("linking dodar", linked)
    row("CMake, make, the archives, the launcher and the example",
        recorded_total - sum(unit["seconds"] for unit in units) - linked)

    print("\n| target | measured | limit | met |")
    print("|---|---:|---:|---|")
    print(f"| quick start, processor time, at most (s) | {total:.1f} | 60 | "
          f"{'yes' if total <= 60 else 'no'} |")
    print(f"| dodar stripped, under (MB) | {stripped / 1e6:.2f} | 1 | "
          f"{'yes' if stripped < 1e6 else 'no'} |")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--record"]:
        sys.exit(record(sys.argv[2], sys.argv[3:]))
    main()
