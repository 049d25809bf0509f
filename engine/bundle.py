#!/usr/bin/env python3
"""Writes the engine's one JavaScript module: engine.js with emscripten's
code (CORE_JS) in place of its /*@CORE@*/ line and the WebAssembly (WASM)
as base64 in place of @WASM_BASE64@.

  bundle.py TEMPLATE CORE_JS WASM OUTPUT
"""
import base64
import sys
from pathlib import Path


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    template, core, wasm, output = (Path(argument) for argument in sys.argv[1:])
    text = template.read_text()
    for marker in ("/*@CORE@*/", '"@WASM_BASE64@"'):
        if text.count(marker) != 1:
            raise SystemExit(f"{template}: {marker} must stand there once")
    text = text.replace("/*@CORE@*/", core.read_text().strip(), 1)
    text = text.replace('"@WASM_BASE64@"', '"' + base64.b64encode(wasm.read_bytes()).decode() + '"', 1)
    partial = output.with_name(output.name + ".part")
    partial.write_text(text)
    partial.replace(output)


if __name__ == "__main__":
    main()
