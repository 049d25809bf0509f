#!/usr/bin/env python3
"""Writes the playground page: page.html with the engine (dodar-engine.js)
in place of its <!--@ENGINE@--> line, the page's script, which esbuild
bundled from src/main.js with the editor, in place of <!--@APP@-->, and the
script of the runs' worker, bundled from src/worker.js, in place of
<!--@WORKER@--> (as text: the page makes the worker of it and the engine),
the built-in course, an exercise pack, in place of <!--@COURSE@--> (as
text too: the page reads it with the engine), and the table of the robot's
operations, which the build writes from base/operations.def, in place of
<!--@OPERATIONS@--> (as JSON, which src/operations.js reads).

  bundle.py TEMPLATE ENGINE_JS APP_JS WORKER_JS COURSE_PACK OPERATIONS_JSON OUTPUT
"""
import re
import sys
from pathlib import Path


def script(text, attributes=""):
    # A script element ends at the first "</script" in it, whatever the
    # JavaScript around it means.
    if re.search(r"</script", text, re.IGNORECASE):
        raise SystemExit("a script to put in the page holds </script")
    return f"<script{attributes}>\n{text.strip()}\n</script>"


def main():
    if len(sys.argv) != 8:
        raise SystemExit(__doc__)
    template, engine, app, worker, course, operations, output = (Path(argument) for argument in sys.argv[1:])
    text = template.read_text()
    for marker in ("<!--@ENGINE@-->", "<!--@APP@-->", "<!--@WORKER@-->", "<!--@COURSE@-->", "<!--@OPERATIONS@-->"):
        if text.count(marker) != 1:
            raise SystemExit(f"{template}: {marker} must stand there once")
    text = text.replace("<!--@ENGINE@-->", script(engine.read_text(), ' id="dodar-engine"'), 1)
    text = text.replace("<!--@WORKER@-->", script(worker.read_text(), ' type="text/plain" id="playground-worker"'), 1)
    text = text.replace("<!--@COURSE@-->", script(course.read_text(), ' type="text/plain" id="course-pack"'), 1)
    text = text.replace("<!--@OPERATIONS@-->", script(operations.read_text(), ' type="application/json" id="robot-operations"'), 1)
    text = text.replace("<!--@APP@-->", script(app.read_text()), 1)
    partial = output.with_name(output.name + ".part")
    partial.write_text(text)
    partial.replace(output)


if __name__ == "__main__":
    main()
