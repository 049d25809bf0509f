"""The golden-file tests of dodar, as a package that other test scripts
import (the Windows runner, the fault tests, the benchmark):

- `case_file`: the one-file case format, its sections and their escaping;
- `fake_gcc`: the stand-in gcc that every script puts first on the search
  path, and the environment that tells it what to do;
- `runner`: finding cases, running dodar on one in a fresh folder, and
  comparing or updating its expectation.

`run.py` beside this file is the command line (see README.md).
"""
