"""The examples in examples/python that take pictures run against the simulated board."""

import re

from conftest import run_example


def test_grab_picture(camera_installed, tmp_path):
    result = run_example("grab_picture.py", "shot", "10", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    saved = next(tmp_path.glob("shot.*"))
    assert saved.name in result.stdout and "640 x 480" in result.stdout
    header = saved.read_bytes()[:16]
    assert header.startswith(b"P5\n640 480\n4095\n") or header.startswith(b"\x89PNG")


def test_colour_picture(camera_installed, tmp_path):
    result = run_example("colour_picture.py", "shot", cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    saved = next(tmp_path.glob("shot.*"))
    assert saved.name in result.stdout and "640 x 480" in result.stdout
    header = saved.read_bytes()[:15]
    assert header.startswith(b"P6\n640 480\n255\n") or header.startswith(b"\x89PNG")


def test_wait_for_picture(camera_installed):
    result = run_example("wait_for_picture.py", "10")
    assert result.returncode == 0, result.stderr
    assert re.search(r"^picture landed after \d+ ms; transferred 640 x 480, mean \d+$",
                     result.stdout, re.M), result.stdout
