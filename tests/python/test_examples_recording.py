"""The examples in examples/python that acquire continuously run against the simulated board."""

import re

from conftest import run_example


def test_acquire_fps(camera_installed):
    result = run_example("acquire_fps.py", "0.5", "5")
    assert result.returncode == 0, result.stderr
    match = re.search(r"^(\d+) pictures of 640 x 480 in [\d.]+ s: ([\d.]+) frames per second",
                      result.stdout, re.M)
    assert match and int(match.group(1)) > 0 and float(match.group(2)) > 0, result.stdout


def test_ring_recording(camera_installed):
    result = run_example("ring_recording.py", "0.5", "5", "4")
    assert result.returncode == 0, result.stderr
    match = re.search(r"^(\d+) pictures of 640 x 480 in [\d.]+ s: ([\d.]+) frames per second "
                      r"through a ring of 4, (\d+) wraps, 0 dropped, 0 errors", result.stdout, re.M)
    assert match and int(match.group(1)) > 0 and float(match.group(2)) > 0, result.stdout
    assert int(match.group(3)) == int(match.group(1)) // 4
