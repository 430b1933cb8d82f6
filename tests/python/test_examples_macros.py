"""The examples in examples/python with macros and lines run against corvane-sim."""

import re

from conftest import run_example


def test_macro_and_lines(corvane_sim):
    result = run_example("macro_and_lines.py", str(corvane_sim))
    assert result.returncode == 0, result.stderr
    assert "macro AMC1: MVR A" in result.stdout and "WAC ONT? A = 1" in result.stdout
    assert re.search(r"^analog line 1 of board 0: \d\.\d\d V$", result.stdout, re.M)
