"""Random robot programs and worlds, for tests that run one program in two
ways and require the same result.

Programs are correct ZEVAREV of a few states that call builtins and each
other, nest then/else statements, remember, recall and trace, and repeat
their statements until one returns; some call themselves, some loop for
ever, some walk off the strip or drop a rock on a rock. Inputs are a few small worlds, now and then
one that does not read (a word, a number out of range, an early end).
"""
import random
import re
from pathlib import Path

# The builtins in their table's order.
BUILTINS = re.findall(r"^OPERATION\((\w+),", (Path(__file__).resolve().parents[2] / "base" /
                                               "operations.def").read_text(), re.MULTILINE)
# The tests of the grippers, which change nothing and never fail.
TESTS = [name for name in BUILTINS if name.startswith("if_")]
# How often each builtin is called, against the others; trace, which only
# writes, now and then.
WEIGHTS = {"move_left": 3, "move_right": 3, "pick_up_left": 2, "pick_up_right": 2,
           "put_down_left": 2, "put_down_right": 2, "if_empty_left": 3, "if_empty_right": 3,
           "if_tilt_left": 2, "if_tilt_right": 2, "remember": 1, "recall": 1}


def program(rng):
    """The text of a random program whose first state is main."""
    count = rng.randint(1, 5)
    names = ["main"] + [f"s{i}" for i in range(1, count)]
    # Builtins that move or fail are rarer than tests, so that runs last.
    traced = 1 if rng.random() < 0.3 else 0
    weights = [traced if name == "trace" else WEIGHTS.get(name, 1) for name in BUILTINS]

    def block(depth, indent):
        """The lines of a block, and whether every way through it returns
        (nothing may follow it then)."""
        lines = []
        for _ in range(rng.randint(0, 4)):
            pad = "  " * indent
            roll = rng.random()
            if roll < 0.55:
                lines.append(f"{pad}call {rng.choices(BUILTINS, weights)[0]};")
            elif roll < 0.7 and count > 1:
                lines.append(f"{pad}call {rng.choice(names)};")
            elif roll < 0.9 and depth < 3:
                # A then/else statement decides on the call just before it.
                lines.append(f"{pad}call {rng.choice(TESTS + names)};")
                lines.append(f"{pad}then {{")
                then_lines, then_returns = block(depth + 1, indent + 1)
                lines += then_lines
                else_returns = False
                if rng.random() < 0.6:
                    lines.append(f"{pad}}} else {{")
                    else_lines, else_returns = block(depth + 1, indent + 1)
                    lines += else_lines
                lines.append(f"{pad}}}")
                if then_returns and else_returns:
                    return lines, True
            else:
                lines.append(f"{pad}return {rng.choice(['true', 'false'])};")
                return lines, True
        return lines, False

    text = []
    for name in names:
        text.append(f"state {name} {{")
        lines, returns = block(0, 1)
        text += lines
        if not returns and rng.random() < 0.5:
            text.append(f"  return {rng.choice(['true', 'false'])};")
        elif not returns:
            # The state repeats its statements until a test lets it return:
            # perhaps for ever.
            text.append(f"  call {rng.choice(TESTS + names)};")
            text.append(f"  then {{ return {rng.choice(['true', 'false'])}; }}")
        text.append("}")
    return "\n".join(text) + "\n"


def cell(rng):
    roll = rng.random()
    if roll < 0.35:
        return "0"
    if roll < 0.97:
        return str(rng.randint(1, 9))
    return str(rng.choice([2147483647, -2147483648, -5, 123456]))


def worlds(rng):
    """A standard input of a few worlds."""
    runs = rng.randint(0, 4)
    parts = [str(runs)]
    for _ in range(runs):
        size = rng.choice([0, 1, 2, 3, 4, 5, 6, 8, 12, -1])
        parts.append(str(size))
        parts += [cell(rng) for _ in range(max(size, 0))]
    roll = rng.random()
    if roll < 0.04:
        parts.append(rng.choice(["x", "99999999999", "-", "1 2"]))
    elif roll < 0.07 and len(parts) > 2:
        parts.pop()
    elif roll < 0.08:
        parts = ["1", str(-559038737)]
    return " ".join(parts) + ("\n" if rng.random() < 0.9 else "")
