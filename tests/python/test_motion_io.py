"""Controller families of the boards' lines, joysticks and trigger outputs, parameters by id,
the board's delay and the library-wide settings, against corvane-sim."""

import numpy as np
import pytest

from conftest import raises_number
from zrlmv import motion, motion_errors
from zrlmv.motion import CorvaneError

E = motion_errors


def test_parameters_by_id(ready):
    values = ready.qspa([("A", 14), ("A", 60), ("B", 60), ("A", 73)])
    assert values[("A", 60)] == "LT-50-DC" and values[("B", 60)] == "LT-100-STEP"
    assert values[("A", 14)] == pytest.approx(2000.0)
    ready.spa({("A", 73): 1.25, ("A", 60): "MY-STAGE"})
    assert ready.qspa([("A", 73), ("A", 60)]) == {("A", 73): 1.25, ("A", 60): "MY-STAGE"}
    assert ready.qhpa().startswith("The following parameters are valid: \n")
    raises_number(E.ZR_INVALID_SPA_PARAMETER_ID, ready.spa, {("A", 282): 1.0})


def test_digital_and_analog_lines(controller):
    assert controller.channel_names() == controller.output_channel_names() == "ABCDEFGH"
    assert controller.qtio() == (8, 8)
    controller.dio({"A": True, "F": False})
    inputs = controller.qdio()
    assert list(inputs) == list("ABCDEFGH") and not any(inputs.values())
    assert controller.qtac() == 8
    volts = controller.qtav(controller.analog_channel(0, 1))
    assert 0.0 <= volts <= 5.0
    raises_number(E.ZR_CNTR_INVALID_ANALOG_INPUT, controller.qtav, 99)
    raises_number(E.ZR_CNTR_NO_DIGITAL_INPUT, controller.dio, {"Z": True})


def test_joysticks(ready):
    ids = ready.joystick_ids()
    assert ids == [1, 2] and ready.qtnj() == 2
    assert ready.qjax() == {1: "A", 2: "B"}
    ready.jdt({1: 1})
    ready.jon({1: True})
    assert ready.qjon() == {1: True, 2: False}
    raises_number(E.ZR_CNTR_AXIS_UNDER_JOYSTICK_CONTROL, ready.mov, {"A": 1.0})
    ready.jon({1: False})
    assert ready.qjbs() == {1: False, 2: False}
    assert all(-1.0 <= v <= 1.0 for v in ready.qjas().values())
    ready.jlt(1, 1, [0.5, -0.25])
    table = ready.qjlt(1, 2, [1]).wait(timeout=60)
    assert table.shape == (2, 1)
    np.testing.assert_allclose(table[:, 0], [0.5, -0.25], atol=1 / 1024)
    first = ready.qjlt(1, 1, [1])
    first.wait(timeout=60)
    ready.qjlt(1, 1, [1]).wait(timeout=60)
    with pytest.raises(ValueError, match="later qjlt"):
        first.wait(timeout=60)  # its buffer belongs to the library's next read now
    raises_number(E.ZR_CNTR_PARAMETER_OUT_OF_RANGE, ready.jlt, 1, 256, [0.1, 0.1])
    raises_number(E.ZR_CNTR_PARAMETER_OUT_OF_RANGE, ready.qjon, [7])


def test_trigger_outputs(ready):
    assert ready.trigger_output_ids() == [1, 2]
    ready.cto({(1, 2): "A", (1, 3): 8, (1, 10): 2.5})
    answer = ready.qcto([(1, 2), (1, 3)])
    assert list(answer) == [(1, 2), (1, 3)] and "A" in answer[(1, 2)] and "8" in answer[(1, 3)]
    ready.tro({1: True})
    assert ready.qtro() == {1: True, 2: False}
    ready.tro({1: False})
    raises_number(E.ZR_CNTR_PARAMETER_OUT_OF_RANGE, ready.cto, {(1, 3): 5})


def test_delay_waits_on_the_board(controller):
    controller.delay(10)
    raises_number(E.ZR_CNTR_PARAMETER_OUT_OF_RANGE, controller.delay, 70000)


def test_library_wide_settings():
    assert motion.set_max_nr_of_controllers(40) == 16
    previous = motion.check_features_by_controller_version(False)
    assert motion.check_features_by_controller_version(previous) is False
    assert motion.library().Corvane_GetAsyncBufferIndex(12345) == 0


def test_setup_dialog_without_display_raises_minus_one(monkeypatch):
    monkeypatch.delenv("DISPLAY", raising=False)
    monkeypatch.delenv("WAYLAND_DISPLAY", raising=False)
    with pytest.raises(CorvaneError) as caught:
        motion.Controller.interface_setup_dialog()
    assert caught.value.number == -1 and "Corvane_InterfaceSetupDlg" in str(caught.value)
