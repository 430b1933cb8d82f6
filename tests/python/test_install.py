"""Installing the package into a venv offline."""

import os
import pathlib
import shutil
import subprocess

import pytest
from conftest import SCRATCH, SOURCE_DIR, run_python


@pytest.mark.skipif(not os.environ.get("ZRLMV_PYTHON"), reason="run through ctest")
def test_pip_install_offline_into_a_venv(camera_installed):
    venv = SCRATCH / "venv"
    python = os.environ["ZRLMV_PYTHON"]
    plain = {"LD_PRELOAD": None, "PIP_NO_INDEX": "1", "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
    plain_env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    # The system's pip, seen through the system site packages, installs into the venv as well
    # as a copy of its own would, and spares setting that copy up (seconds).
    system_pip = subprocess.run([python, "-c", "import pip"], env=plain_env,
                                timeout=300).returncode == 0
    subprocess.run([python, "-m", "venv", "--system-site-packages", str(venv)]
                   + (["--without-pip"] if system_pip else []),
                   check=True, env=plain_env, timeout=300)
    # setuptools writes build/ and *.egg-info beside the sources: build from a copy
    source = SCRATCH / "python-source"
    shutil.copytree(SOURCE_DIR / "python", source, ignore=shutil.ignore_patterns("__pycache__"))
    install = subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pip", "install", "--no-index",
         "--no-build-isolation", "--no-cache-dir", str(source)],
        env={k: v for k, v in {**os.environ, **plain}.items() if v is not None},
        capture_output=True, text=True, timeout=300)
    assert install.returncode == 0, install.stdout + install.stderr
    check = run_python("import zrlmv, zrlmv.camera as c, zrlmv.motion as m; "
                       "print(zrlmv.__file__); print(c.library().GET_COCTIME())",
                       {"PYTHONPATH": None}, python=str(venv / "bin" / "python"))
    assert check.returncode == 0, check.stderr
    where, coctime = check.stdout.split()
    assert pathlib.Path(where).is_relative_to(venv)
    assert float(coctime) == 0.0
