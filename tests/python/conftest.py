"""Set-up of the Python tests: a scratch registry, the simulated camera board and corvane-sim.

ctest passes the build's programs and libraries through the environment (see CMakeLists.txt);
the scratch registry is in place before either library is loaded.
"""

from __future__ import annotations

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("ZRLMV_SOURCE_DIR",
                                         pathlib.Path(__file__).resolve().parents[2]))
BIN_DIR = pathlib.Path(os.environ.get("ZRLMV_TEST_BIN", SOURCE_DIR / "build" / "asan" / "bin"))
STAGE_DATABASE = pathlib.Path(os.environ.get("ZRLMV_TEST_STAGES",
                                             BIN_DIR.parent / "stages" / "zrstages2.dat"))
SIM_COM = 7
# corvane-sim's moves run this many times faster; the library in this process keeps real time.
SIM_TIME_SCALE = "20"
SCRATCH = pathlib.Path(tempfile.mkdtemp(prefix="zrlmv-test-"))
os.environ["WINPORT_REGISTRY_DIR"] = str(SCRATCH / "registry")
(SCRATCH / "registry").mkdir()
os.environ["LMVSIM_LOCK_DIR"] = str(SCRATCH)  # board locks of our own, beside parallel tests
sys.path.insert(0, str(SOURCE_DIR / "python"))


def wait_for(condition, timeout: float, what: str) -> None:
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise TimeoutError(f"{what} not within {timeout} s")
        time.sleep(0.05)


def run_tool(*args: str) -> None:
    # The build's programs carry their own sanitizer runtime; the preload is for the interpreter.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL, timeout=120)


@pytest.fixture(scope="session")
def camera_installed() -> pathlib.Path:
    """The simulated camera board installed into the scratch registry."""
    folder = SCRATCH / "camera"
    run_tool(str(BIN_DIR / "lmvpci-install"), str(folder))
    return folder


@pytest.fixture(scope="session")
def corvane_sim():
    """corvane-sim with the two boards that match the shipped stages LT-50-DC (A) and
    LT-100-STEP (B); its port is WINPORT_COM7. The stage database is found via the registry."""
    stages = SCRATCH / "stages"
    stages.mkdir()
    shutil.copy(STAGE_DATABASE, stages / "zrstages2.dat")
    run_tool(str(BIN_DIR / "regtool"), "set", r"HKLM\Software\ZR\TALTranslator", "Path", "sz",
             str(stages))
    port_file = SCRATCH / "corvane-sim.port"
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    env["CORVANE_SIM_TIME_SCALE"] = SIM_TIME_SCALE
    sim = subprocess.Popen([str(BIN_DIR / "corvane-sim"), "--com", str(SIM_COM), "--config",
                            str(SOURCE_DIR / "data" / "stages" / "corvane-sim-stages.conf"),
                            "--port-file", str(port_file)],
                           env=env, stdout=subprocess.DEVNULL)
    try:
        wait_for(lambda: port_file.is_file() and port_file.read_text().strip(), 30,
                 "corvane-sim's port file")
        name, device = port_file.read_text().strip().split("=", 1)
        os.environ[name] = device
        yield SIM_COM
    finally:
        sim.terminate()
        sim.wait(timeout=30)


@pytest.fixture
def controller(corvane_sim):
    from zrlmv import motion
    with motion.Controller.connect_rs232(corvane_sim, 57600, max_controllers=2) as ctl:
        yield ctl


# Loads into the board what no query reads back: the board is opened afresh after a test used it.
UNREADABLE_LOADS = ("load_output_lut", "load_color_lut", "load_pseudo_color_lut", "load_user_coc",
                    "load_user_aoi", "set_camera_val", "set_powerdown", "set_toram_wait",
                    "open_camera_dialog", "set_camera_dialog", "lock_camera_dialog",
                    "read_registry_values", "write_registry_values", "bw_dialog",
                    "colour_dialog")


class SharedBoard:
    """Board 0 opened once for the tests of a file, handed to each test as freshly opened.

    Opening a board takes a good part of a second (the library's set-up waits, the simulator's
    first pictures), so between tests only what a test may have changed is put back: the camera
    stopped and its buffer emptied, events and device buffers let go, the settings of the
    opening. When a test loaded a table that cannot be read back, changed the board's tables,
    or released the board itself (through a Board of its own), the board is opened again. The
    time limits are the library's and outlast an opening, as they always did.
    """

    open_boards: list = []  # of every file: a test that opens boards itself finds them closed

    def __init__(self, fixture: str, **environment: str) -> None:
        self.fixture = fixture
        self.environment = environment
        self.board = None
        self.opened = None
        self.loaded = False

    def get(self):
        if self.board is not None and not self._put_back():
            self.close()
        if self.board is None:
            self._open()
        return self.board

    def close(self) -> None:
        if self.board is None:
            return
        from zrlmv.camera import LmvError
        try:
            self.board.close()
        except LmvError:  # released by a Board of the test's own
            self.board._free_all()
        self.board = None
        SharedBoard.open_boards.remove(self)

    def _open(self) -> None:
        from zrlmv import camera
        shared = self

        class Tracked(camera.Board):
            def __getattribute__(self, name):
                if name in UNREADABLE_LOADS:
                    shared.loaded = True
                return super().__getattribute__(name)

        with pytest.MonkeyPatch.context() as patch:
            for name, value in self.environment.items():
                patch.setenv(name, value)
            board = Tracked(0)
            board.open()
        self.board, self.loaded = board, False
        self.opened = self._state()
        SharedBoard.open_boards.append(self)

    def _state(self):
        b = self.board
        return b.get_settings(), b.bw_table(), b.colour_table()

    def _put_back(self) -> bool:
        """The board as opened again; False when it has to be opened afresh for that."""
        from zrlmv.camera import LmvError
        if self.loaded:
            return False
        b = self.board
        try:
            b.stop_coc(0)
            b._free_all()
            if b.get_settings() != self.opened[0]:
                b.set_coc(self.opened[0])
            b.clear_board_buffer()
            return self._state() == self.opened and not b.picture_waiting()
        except LmvError:  # the board was released under this object
            return False


@pytest.fixture(scope="module")
def shared_board(camera_installed):
    shared = SharedBoard("shared_board")
    yield shared
    shared.close()


@pytest.fixture(autouse=True)
def boards_closed_for_their_own_use(request):
    """A test that opens boards itself starts, as it always did, with every board closed."""
    if "camera_installed" in request.fixturenames:
        for shared in list(SharedBoard.open_boards):
            if shared.fixture not in request.fixturenames:
                shared.close()


@pytest.fixture
def board(shared_board):
    """Board 0 as just opened."""
    return shared_board.get()


@pytest.fixture
def running(board):
    """Board 0 with the whole sensor at 10 ms, the camera running continuously."""
    from zrlmv.camera import CocSettings
    board.set_coc(board.test_coc(CocSettings(times="0,10,-1,-1"))[1])
    board.run_coc(0)
    yield board
    board.stop_coc(0)


def first_picture(read, attempts=100):
    for _ in range(attempts):  # each read waits at most the image time
        picture = read()
        if picture is not None:
            return picture
    raise AssertionError("no picture")


def raises_code(code, call, *args, **kwargs):
    from zrlmv.camera import LmvError
    with pytest.raises(LmvError) as caught:
        call(*args, **kwargs)
    assert caught.value.code == code, str(caught.value)
    return caught.value


@pytest.fixture
def ready(controller):
    """Axes A (LT-50-DC) and B (LT-100-STEP) with stages, initialised, declared at 0, servo on."""
    controller.cst({"A": "LT-50-DC", "B": "LT-100-STEP"})
    controller.ini("AB")
    controller.ron({"A": False, "B": False})
    controller.pos({"A": 0.0, "B": 0.0})
    controller.svo({"A": True, "B": True})
    return controller


def raises_number(number, call, *args, **kwargs):
    from zrlmv import motion
    with pytest.raises(motion.CorvaneError) as caught:
        call(*args, **kwargs)
    assert caught.value.number == number, str(caught.value)
    assert caught.value.text == motion.translate_error(number)
    return caught.value


def run_example(name, *args, cwd=None):
    """One of the examples in examples/python, as a program of its own."""
    env = dict(os.environ, PYTHONPATH=str(SOURCE_DIR / "python"))
    return subprocess.run([sys.executable, str(SOURCE_DIR / "examples" / "python" / name), *args],
                          env=env, cwd=cwd, capture_output=True, text=True, timeout=300)


def run_python(code: str, env_changes: dict, python: str = sys.executable, cwd=None):
    """code run by a fresh interpreter; env_changes set in its environment (None: removed)."""
    env = dict(os.environ)
    env.update(env_changes)
    env = {k: v for k, v in env.items() if v is not None}
    return subprocess.run([python, "-c", code], env=env, capture_output=True, text=True,
                          timeout=300, cwd=cwd)
