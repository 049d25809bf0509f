#!/usr/bin/env python3
"""The language server's benchmark: how soon `dodar --lsp` publishes the
diagnostics after a change to a program of 10,000 lines, against
`dodar --check` on the same text, and the server's memory against the size
of the document it holds.

    lsp.py --dodar build/dodar [--lines 10000] [--changes 60] [--sizes 1,10,100]

A change is sent as the protocol's incremental change (one name edited) and
as the whole text (what a client without incremental sync sends); the time
is from writing the change to reading the diagnostics of its version, and
`dodar --check` is timed from its start to its end. Memory is the server's
resident set (VmRSS) and its peak (VmHWM) from /proc after the document is
open and checked, less its size after `initialize` (the start-up size).
Prints Markdown tables: measurements, then the issue's targets.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import generate  # noqa: E402


class Server:
    def __init__(self, dodar):
        self.process = subprocess.Popen([dodar, "--lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, bufsize=0)
        self.next_id = 1
        self.request("initialize", {"processId": None, "rootUri": None, "capabilities": {}})
        self.notify("initialized", {})

    def send(self, message):
        body = json.dumps(dict(jsonrpc="2.0", **message)).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def read(self):
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            header += self.process.stdout.read(1)
        length = int(header.split(b":")[1])
        body = bytearray()
        while len(body) < length:
            body += self.process.stdout.read(length - len(body))
        return json.loads(body)

    def request(self, method, params):
        self.next_id += 1
        self.send({"id": self.next_id, "method": method, "params": params})
        while True:
            message = self.read()
            if message.get("id") == self.next_id:
                return message

    def notify(self, method, params):
        self.send({"method": method, "params": params})

    def diagnostics(self, version):
        while True:
            message = self.read()
            if (message.get("method") == "textDocument/publishDiagnostics"
                    and message["params"].get("version") == version):
                return message["params"]["diagnostics"]

    def memory_kib(self):
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])

    def close(self):
        self.request("shutdown", None)
        self.notify("exit", None)
        self.process.wait(timeout=60)


def program(lines, folder):
    """A realistic program of about `lines` lines (bench/generate.py)."""
    path = Path(folder) / "program.kog"
    size = lines * 30 / 1e6
    for _ in range(3):
        generate.write_source(size, "valid", path)
        count = path.read_text().count("\n")
        size *= lines / count
    return path


URI = "file:///bench/program.kog"


def latency(args, text):
    """Median and maximum milliseconds from a change to its diagnostics."""
    server = Server(args.dodar)
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": URI, "languageId": "zevarev", "version": 1, "text": text}})
    server.diagnostics(1)
    # Line 2 is "    call s0;": the call alternates between s0 and the
    # undeclared s0x, so that every other change adds an error.
    line = text.split("\n")[1]
    assert line == "    call s0;", line
    incremental, full = [], []
    version = 1
    for change in range(args.changes):
        version += 1
        wrong = change % 2 == 0
        edit = {"range": {"start": {"line": 1, "character": 11},
                          "end": {"line": 1, "character": 11 if wrong else 12}},
                "text": "x" if wrong else ""}
        started = time.perf_counter()
        server.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                                 "contentChanges": [edit]})
        found = server.diagnostics(version)
        incremental.append(time.perf_counter() - started)
        assert len(found) == (1 if wrong else 0), found
    current = text
    for change in range(args.changes):
        version += 1
        wrong = change % 2 == 0
        current = text.replace("    call s0;", "    call s0x;", 1) if wrong else text
        started = time.perf_counter()
        server.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                                 "contentChanges": [{"text": current}]})
        found = server.diagnostics(version)
        full.append(time.perf_counter() - started)
        assert len(found) == (1 if wrong else 0), found
    server.close()
    return incremental, full


def check_times(args, path, runs):
    wrong = path.with_name("wrong.kog")
    wrong.write_text(path.read_text().replace("    call s0;", "    call s0x;", 1))
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        subprocess.run([args.dodar, "--check", str(wrong)], capture_output=True)
        times.append(time.perf_counter() - started)
    return times


def memory(args, size_mb, folder):
    path = Path(folder) / f"m{size_mb}.kog"
    generate.write_source(size_mb, "valid", path)
    text = path.read_text()
    server = Server(args.dodar)
    start_rss, _ = server.memory_kib()
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": URI, "languageId": "zevarev", "version": 1, "text": text}})
    server.diagnostics(1)
    rss, peak = server.memory_kib()
    server.close()
    return len(text.encode()), start_rss, rss, peak


def ms(seconds):
    return f"{seconds * 1000:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dodar", required=True)
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--changes", type=int, default=60)
    parser.add_argument("--sizes", default="1,10,100")
    args = parser.parse_args()
    args.dodar = str(Path(args.dodar).resolve())

    with tempfile.TemporaryDirectory() as folder:
        path = program(args.lines, folder)
        text = path.read_text()
        lines = text.count("\n")
        incremental, full = latency(args, text)
        check = check_times(args, path, args.changes)
        memories = [memory(args, float(size), folder) for size in args.sizes.split(",")]

    print(f"Diagnostics after a change to a program of {lines:,} lines "
          f"({len(text.encode()) / 1e6:.2f} MB), {args.changes} changes each:\n")
    print("| what | median ms | 90th percentile ms | max ms |")
    print("|---|---:|---:|---:|")
    for label, times in (("dodar --lsp, incremental change", incremental),
                         ("dodar --lsp, whole text sent", full),
                         ("dodar --check (a process of its own)", check)):
        times = sorted(times)
        print(f"| {label} | {ms(statistics.median(times))} | "
              f"{ms(times[int(len(times) * 0.9) - 1])} | {ms(times[-1])} |")

    print("\nThe server's memory with one document open:\n")
    print("| document MB | start-up MiB | resident MiB | peak MiB | (resident - start-up) / size "
          "| (peak - start-up) / size |")
    print("|---:|---:|---:|---:|---:|---:|")
    worst = 0
    for size, start, rss, peak in memories:
        size_kib = size / 1024
        worst = max(worst, (peak - start) / size_kib)
        print(f"| {size / 1e6:.1f} | {start / 1024:.1f} | {rss / 1024:.1f} | {peak / 1024:.1f} | "
              f"{(rss - start) / size_kib:.2f} | {(peak - start) / size_kib:.2f} |")

    worst_latency = statistics.median(incremental)
    ratio = statistics.median(incremental) / statistics.median(check)
    ratio_full = statistics.median(full) / statistics.median(check)
    print("\n| target | measured | limit | met |")
    print("|---|---:|---:|---|")
    for label, value, limit in (
            ("diagnostics after a change, median ms", worst_latency * 1000, 20),
            ("diagnostics after a change, max ms", max(incremental) * 1000, 20),
            ("incremental change / dodar --check", ratio, 2),
            ("whole text sent / dodar --check", ratio_full, 2),
            ("peak memory less start-up / document size", worst, 3)):
        print(f"| {label} | {value:.2f} | {limit} | {'yes' if value <= limit else 'no'} |")


if __name__ == "__main__":
    main()
