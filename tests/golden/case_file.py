"""The case format: one file of sections, each opened by a header line.

The case's inputs come first, its expectation after them:

    == args             dodar's arguments, one per line
    == setup            shell lines run in the case's folder before dodar
    == gcc              how the stand-in gcc behaves (see fake_gcc.py)
    == env              NAME=VALUE lines for the run of the produced simulator
    == source           the program, copied in as <name>.kog
    == stdin            the produced simulator's standard input
    == exit 0           and the other sections of EXPECTATION, in their order

Texts are exact bytes (decoded as Latin-1, which maps each byte to one
character and back). A text that does not end with a line feed has
" (no final line feed)" added to its header; a text line that begins with
"==" or "\\" is written with one more "\\" in front. An input section that is
present counts even when it is empty (an empty `args` means no arguments at
all); an empty expectation section means the same as a missing one.
"""

import re

INPUTS = ("args", "setup", "gcc", "env", "source", "stdin")

# Sections of an expectation, in the order in which they are written.
EXPECTATION = (
    "exit",
    "stdout",
    "stderr",
    "files",
    "gcc argv",
    "C after prelude",
    "C after prelude without self-include",
    "C without prelude",
    "run exit",
    "run stdout",
    "run stderr",
)
# Sections whose value stands on the header line ("== exit 1").
VALUE_SECTIONS = ("exit", "run exit")
NO_FINAL_LINE_FEED = " (no final line feed)"

VALUE_HEADER = re.compile(r"^== (exit|run exit) (.+)$")
TEXT_HEADER = re.compile(
    r"^== (args|setup|gcc|env|source|stdin|stdout|stderr|files|gcc argv|C after prelude|"
    r"C after prelude without self-include|C without prelude|run stdout|run stderr)( \(no final line feed\))?$"
)


class CaseError(Exception):
    """A case that cannot be run as written (as opposed to one that fails)."""


def render_text_section(name, value):
    if value == "":
        return f"== {name}\n"
    ends_with_line_feed = value.endswith("\n")
    out = [f"== {name}" + ("" if ends_with_line_feed else NO_FINAL_LINE_FEED) + "\n"]
    for line in (value[:-1] if ends_with_line_feed else value).split("\n"):
        # A line that could be read as a header or as an escape is escaped.
        if line.startswith("==") or line.startswith("\\"):
            line = "\\" + line
        out.append(line + "\n")
    return "".join(out)


def render_inputs(inputs):
    """The input sections of a case, each one that is present."""
    return "".join(
        render_text_section(name, inputs[name]) for name in INPUTS if inputs.get(name) is not None
    )


def render_expectation(sections):
    """The expectation sections, leaving out the empty ones."""
    out = []
    for name in EXPECTATION:
        value = sections.get(name)
        if name in VALUE_SECTIONS:
            if value is not None:
                out.append(f"== {name} {value}\n")
        elif value:
            out.append(render_text_section(name, value))
    return "".join(out)


def render_case(inputs, expectation):
    return render_inputs(inputs) + render_expectation(expectation)


def parse_sections(text):
    """The dict of sections in a case or expectation text; raises CaseError."""
    sections = {}
    current = None  # (name, lines, ends_with_line_feed)

    def finish():
        if current is None:
            return
        name, lines, ends_with_line_feed = current
        if name in VALUE_SECTIONS:
            if lines:
                raise CaseError(f"section '{name}' takes no text lines")
            return
        value = "\n".join(lines)
        if ends_with_line_feed and lines:
            value += "\n"
        sections[name] = value

    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        value_header = VALUE_HEADER.match(line)
        text_header = TEXT_HEADER.match(line)
        if value_header or text_header:
            finish()
            name = (value_header or text_header).group(1)
            if name in sections or (current and current[0] == name):
                raise CaseError(f"line {number}: section '{name}' appears twice")
            if value_header:
                sections[name] = value_header.group(2)
                current = (name, [], True)
            else:
                current = (name, [], text_header.group(2) is None)
            continue
        if line.startswith("=="):
            raise CaseError(f"line {number}: unknown section header {line!r}")
        if current is None:
            raise CaseError(f"line {number}: text before the first section header")
        if line.startswith("\\"):
            line = line[1:]
        current[1].append(line)
    finish()
    return sections


def parse_case(text):
    """(inputs, expectation) of a case file; the expectation is None when the
    file has none yet."""
    sections = parse_sections(text)
    order = [name for name in sections]
    inputs = {name: sections[name] for name in order if name in INPUTS}
    expectation = {name: sections[name] for name in order if name not in INPUTS}
    first_expectation = next((i for i, name in enumerate(order) if name not in INPUTS), len(order))
    if any(name in INPUTS for name in order[first_expectation:]):
        raise CaseError("an input section stands after the expectation")
    return inputs, (expectation or None)


def parse_expectation(text):
    """The sections of an expectation alone; raises CaseError."""
    inputs, expectation = parse_case(text)
    if inputs:
        raise CaseError(f"an expectation holds the input section '{next(iter(inputs))}'")
    return expectation or {}


def normalise(sections):
    """Missing exit means 0; empty text sections mean the same as absent ones."""
    result = {name: value for name, value in sections.items() if value not in (None, "")}
    result.setdefault("exit", "0")
    return result


def parse_args(data):
    """One argument per line; an empty text gives no argument at all."""
    if data == "":
        return []
    if data.endswith("\n"):
        data = data[:-1]
    return data.split("\n")


def parse_env(text):
    """The NAME=VALUE lines of an `env` section as a dict."""
    variables = {}
    for line in text.splitlines():
        name, equals, value = line.partition("=")
        if not name or not equals:
            raise CaseError(f"env: expected NAME=VALUE, found {line!r}")
        variables[name] = value
    return variables
