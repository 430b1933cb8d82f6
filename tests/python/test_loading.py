"""Finding the libraries."""

import os
import shutil

from conftest import SOURCE_DIR, run_python

from zrlmv import _loader


FRESH_LOAD = ("import sys; sys.path.insert(0, {path!r}); "
              "from zrlmv import camera\n"
              "try:\n    camera.library({explicit})\nexcept OSError as e:\n    print(e)\n"
              "else:\n    print('loaded', camera.library().cdll._name)")


def fresh_load(explicit=None, package=SOURCE_DIR / "python", cwd=None, **env):
    code = FRESH_LOAD.format(path=str(package), explicit=repr(explicit))
    return run_python(code, env, cwd=cwd).stdout.strip()


def test_variable_names_the_library():
    wanted = os.environ["ZRLMV_CAMERA_LIBRARY"]
    assert fresh_load() == f"loaded {wanted}"


def test_failure_names_everything_tried(tmp_path):
    # A copy of the package started outside the project: no build tree (such as the one
    # `make demo` leaves) to fall back on.
    package = tmp_path / "package"
    shutil.copytree(SOURCE_DIR / "python" / "zrlmv", package / "zrlmv")
    text = fresh_load(package=package, cwd=tmp_path,
                      ZRLMV_CAMERA_LIBRARY=str(tmp_path / "nothing.so"))
    assert text.startswith("zrlmv: cannot load the camera library; tried: ")
    for part in (f"ZRLMV_CAMERA_LIBRARY={tmp_path / 'nothing.so'}", "installed liblmvntcam.so.1",
                 "build"):
        assert part in text


def test_explicit_path_is_tried_alone(tmp_path):
    text = fresh_load(explicit=str(tmp_path / "explicit.so"))
    assert f"explicit path {tmp_path / 'explicit.so'}" in text
    assert "ZRLMV_CAMERA_LIBRARY" not in text


def test_loaded_once_per_process():
    first = _loader.load(_loader.CAMERA)
    assert _loader.load(_loader.CAMERA, "/nowhere/else.so") is first


def test_build_tree_is_found_from_the_package():
    found = _loader._build_tree_candidates(_loader.MOTION)
    release = SOURCE_DIR / "build" / "release" / "lib" / "libZR_Corvane_TAL.so"
    assert found == ([str(release)] if release.is_file() else [])
