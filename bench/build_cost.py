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
one's processor time: the table shows the translation units that took the
most, the link, and what the rest of the command took (CMake, make, the
archives, the example). The launcher reads each compile's dependency file
to tell which translation units include nlohmann/json.

With --runs N the first clone runs the command N times (each in a clone of
its own) and the figures are the medians. Prints dated Markdown tables,
and the targets: the command within 60 s of processor time, and the
stripped dodar under 1 MB.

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


def megabytes(size):
    return f"{size / 1e6:.2f} MB ({size:,} bytes)"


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
        command = None
        cpu, wall = [], []
        for run in range(args.runs):
            tree = work / f"clone{run}"
            clone(commit, tree)
            command = quick_start((tree / "README.md").read_text())
            seconds, elapsed = run_command(command, tree)
            cpu.append(seconds)
            wall.append(elapsed)
            dodar = tree / "build" / "dodar"
            size = dodar.stat().st_size
            stripped = work / "dodar.stripped"
            subprocess.run(["strip", "-o", str(stripped), str(dodar)], check=True)
            stripped_size = stripped.stat().st_size
            shutil.rmtree(tree)

        # The same command again, each compile and link timed by itself.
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
        recorded_cpu, _ = run_command(command, tree, environment)
        steps = [json.loads(line) for line in log.read_text().splitlines()]
        load_after = os.getloadavg()[0]

    # CMake's own checks of the compilers go through the launcher too; only
    # the tree's translation units and the link of dodar are counted here.
    units = []
    for step in steps:
        name = os.path.relpath(step["source"], tree) if step["source"] else ""
        if step["source"] and not name.startswith("..") and "CMakeFiles" not in Path(name).parts:
            units.append(dict(step, name=name))
    units.sort(key=lambda unit: -unit["seconds"])
    links = [step for step in steps if not step["source"] and Path(step["output"]).name == "dodar"]
    compiled = sum(unit["seconds"] for unit in units)
    linked = sum(step["seconds"] for step in links)
    json_units = sorted(unit["name"] for unit in units if unit["json"])
    total = statistics.median(cpu)

    print(f"Building dodar at {commit}, {date.today().isoformat()}: {machine()}; "
          f"load average {load:.1f} at the start, {load_after:.1f} at the end.")
    print(f"\nThe README's first command, `{command}`, in a fresh clone"
          + (f" (medians of {args.runs} runs, each in a clone of its own)" if args.runs > 1 else "")
          + ":\n")
    print("| figure | measured |")
    print("|---|---:|")
    print(f"| processor time (user + sys) | {total:.1f} s |")
    print(f"| wall time | {statistics.median(wall):.1f} s |")
    print(f"| build/dodar | {megabytes(size)} |")
    print(f"| build/dodar stripped | {megabytes(stripped_size)} |")
    print(f"| translation units that include nlohmann/json | {len(json_units)} of {len(units)}"
          f"{': ' + ', '.join(json_units) if json_units else ''} |")

    print(f"\nWhere the processor time went, compile by compile (another run, "
          f"{recorded_cpu:.1f} s in all with the launcher):\n")
    print("| translation unit | processor s | share |")
    print("|---|---:|---:|")
    for unit in units[:args.top]:
        print(f"| {unit['name']} | {unit['seconds']:.2f} | {unit['seconds'] / recorded_cpu:.0%} |")
    rest = units[args.top:]
    if rest:
        seconds = sum(unit["seconds"] for unit in rest)
        print(f"| the other {len(rest)} | {seconds:.2f} | {seconds / recorded_cpu:.0%} |")
    print(f"| linking dodar | {linked:.2f} | {linked / recorded_cpu:.0%} |")
    other = recorded_cpu - compiled - linked
    print(f"| CMake, make, the archives, the launcher and the example | {other:.2f} | "
          f"{other / recorded_cpu:.0%} |")

    print("\n| target | measured | limit | met |")
    print("|---|---:|---:|---|")
    print(f"| quick start, processor time, at most (s) | {total:.1f} | 60 | "
          f"{'yes' if total <= 60 else 'no'} |")
    print(f"| dodar stripped, under (MB) | {stripped_size / 1e6:.2f} | 1 | "
          f"{'yes' if stripped_size < 1e6 else 'no'} |")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--record"]:
        sys.exit(record(sys.argv[2], sys.argv[3:]))
    main()
