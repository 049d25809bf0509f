#!/usr/bin/env python3
"""Writes large inputs for the benchmarks.

  generate.py source SIZE_MB KIND OUT [SHAPE]
                                        a ZEVAREV source of about SIZE_MB MB:
        valid      a correct program of many states
        error      the same, with a call of an undeclared state at the very end
        nomain     the same without a state main (the checker stops the run)
        nested     one state (not main) whose then statements nest as deep as the
                   size allows
      and SHAPE, for the states of the first three kinds:
        realistic  (the default) states of 10 to 40 indented lines with a
                   comment, calls and then/else statements nested up to 3 deep
        dense      states of many short statements, several to a line, with
                   one-line "then { call ...; } else { return false; }"
  generate.py world CELLS OUT           a simulator input: one run, one world of
                                        CELLS cells, most of them rocks
"""
import random
import re
import sys
from pathlib import Path

# The builtins, in their table's order.
BUILTINS = re.findall(r"^OPERATION\((\w+),", (Path(__file__).resolve().parents[1] / "base" /
                                               "operations.def").read_text(), re.MULTILINE)
BUILTINS_MOVING = [name for name in BUILTINS if name.startswith("move_")]
# The builtins that the states call by name, which must be the table's.
CALLED = {"pick_up_left", "put_down_left", "pick_up_right", "put_down_right", "if_empty_left",
          "if_tilt_right", "trace"}
assert CALLED <= set(BUILTINS), sorted(CALLED - set(BUILTINS))


def state_text(rng, index, state_count):
    """One state of 10 to 40 lines: calls, nested then/else and returns."""
    lines = [f"// state {index}: walks and carries rocks", f"state s{index} {{"]

    def callee():
        if rng.random() < 0.7:
            return rng.choice(BUILTINS_MOVING + ["pick_up_left", "put_down_left",
                                                 "pick_up_right", "put_down_right"])
        # Only later states, so that no state calls itself.
        return f"s{rng.randrange(index + 1, state_count)}" if index + 1 < state_count else "trace"

    def block(depth, indent):
        for _ in range(rng.randint(2, 6)):
            pad = "    " * indent
            roll = rng.random()
            if roll < 0.6:
                lines.append(f"{pad}call {callee()};")
            elif roll < 0.8 and depth < 3:
                lines.append(f"{pad}call if_empty_left;")
                lines.append(f"{pad}then {{")
                block(depth + 1, indent + 1)
                lines.append(f"{pad}}} else {{")
                block(depth + 1, indent + 1)
                lines.append(f"{pad}}}")
            else:
                lines.append(f"{pad}call if_tilt_right;")

    block(0, 1)
    lines.append("    return true;")
    lines.append("}")
    lines.append("")
    return "\n".join(lines) + "\n"


def dense_state_text(rng, index, state_count):
    """One state of 20 to 60 short statements, four to a line."""
    def callee():
        if rng.random() < 0.8 or index + 1 >= state_count:
            return rng.choice(BUILTINS_MOVING + ["pick_up_left", "put_down_left", "if_empty_left"])
        return f"s{rng.randrange(index + 1, state_count)}"

    statements = []
    for _ in range(rng.randint(20, 60)):
        if rng.random() < 0.3:
            statements.append("call if_empty_left;")
            statements.append(f"then {{ call {callee()}; }} else {{ return false; }}")
        else:
            statements.append(f"call {callee()};")
    statements.append("return true;")
    lines = [f"state s{index} {{"]
    lines += [" ".join(statements[i:i + 4]) for i in range(0, len(statements), 4)]
    lines.append("}")
    return "\n".join(lines) + "\n"


SHAPES = {"realistic": state_text, "dense": dense_state_text}


def write_source(size_mb, kind, out, shape="realistic"):
    target = int(size_mb * 1_000_000)
    rng = random.Random(2026)
    state_text = SHAPES[shape]
    # Estimate the number of states from a sample, so callees exist.
    sample = sum(len(state_text(random.Random(i), i, 10**9)) for i in range(200)) / 200
    state_count = max(2, int(target / sample))
    written = 0
    with open(out, "w") as f:
        if kind == "nested":
            depth = max(1, (target - 60) // 31)
            f.write("state deep {\n    call move_right;\n")
            f.write("then {\n" * depth)
            f.write("return true;\n")
            f.write("} else { return false; }\n" * depth)
            f.write("}\n")
            return
        if kind != "nomain":
            f.write("state main {\n    call s0;\n    return true;\n}\n\n")
        index = 0
        while written < target or index < state_count:
            if index >= state_count:
                state_count = index + 1
            text = state_text(rng, index, state_count)
            f.write(text)
            written += len(text)
            index += 1
        if kind == "error":
            f.write("state last {\n    call nowhere;\n    return true;\n}\n")


def write_world(cells, out):
    rng = random.Random(7)
    with open(out, "w") as f:
        f.write(f"1\n{cells}\n")
        chunk = []
        for i in range(cells):
            chunk.append(str(rng.randrange(1, 1000) if rng.random() < 0.9 else 0))
            if len(chunk) == 20:
                f.write(" ".join(chunk) + "\n")
                chunk = []
        if chunk:
            f.write(" ".join(chunk) + "\n")


def main(argv):
    if len(argv) in (5, 6) and argv[1] == "source":
        write_source(float(argv[2]), argv[3], argv[4], *argv[5:])
    elif len(argv) == 4 and argv[1] == "world":
        write_world(int(argv[2]), argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
