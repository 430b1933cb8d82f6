"""The examples in examples/python that move axes run against corvane-sim."""


from conftest import run_example


def test_move_axes(corvane_sim):
    result = run_example("move_axes.py", str(corvane_sim))
    assert result.returncode == 0, result.stderr
    assert "on target: A 1.500 mm, B -2.000 mm" in result.stdout


def test_tal_script(corvane_sim):
    result = run_example("tal_script.py", str(corvane_sim))
    assert result.returncode == 1  # the script ends with an unknown command word
    assert "POS? A B: A=2.500000" in result.stdout and "POS? A B: B=-1.000000" in result.stdout
    assert "error 2" in result.stderr, result.stderr
