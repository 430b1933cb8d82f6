"""Controller command families against corvane-sim: each family's main path and one error."""

import pytest

from conftest import raises_number
from zrlmv import motion_errors
from zrlmv.motion import CorvaneError

E = motion_errors


def test_identification_and_stage_catalogue(controller):
    assert controller.qtvi().startswith("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890@?")
    assert len(controller.qtvi()) == 64
    assert controller.qver().startswith("ZR_Corvane_TAL_DLL: 2.2.0.38")
    stages = controller.qvst()
    assert {"LT-50-DC", "LT-100-STEP"} <= set(stages) and stages[-1] == "NOSTAGE"
    assert len(controller.qhlp().splitlines()) == 73
    raises_number(E.ZR_CNTR_INVALID_STAGE_NAME, controller.cst, {"A": "NO-SUCH-STAGE"})


def test_stage_edit_dialogs_are_not_supported(controller):
    raises_number(E.COM_FUNCTION_NOT_SUPPORTED, controller.open_user_stages_edit_dialog)
    raises_number(E.COM_FUNCTION_NOT_SUPPORTED, controller.open_zr_stages_edit_dialog)


def test_error_read_through_qerr_and_error_check_flag(ready):
    assert ready.set_error_check(False) is True  # 1 after connecting
    assert ready.set_error_check(True) is False
    with pytest.raises(CorvaneError):
        ready.mov({"Z": 1.0})
    assert ready.qerr() == 0


def test_switches_home_and_factor(ready):
    assert ready.qref("AB") == {"A": True, "B": True}
    assert ready.qlim("AB") == {"A": True, "B": True}
    assert ready.is_reference_ok("AB") == {"A": True, "B": True}  # declared by pos
    ready.mov({"A": 1.0})
    ready.wait_on_target("A", timeout=60)
    ready.dfh("A")
    assert ready.qdfh("A")["A"] == pytest.approx(1.0, abs=1e-3)
    assert ready.qpos("A")["A"] == pytest.approx(0.0, abs=1e-3)
    ready.dff({"A": 2.0})
    assert ready.qdff("A") == {"A": 2.0}
    raises_number(E.ZR_CNTR_PARAMETER_OUT_OF_RANGE, ready.dff, {"A": -1.0})
    status = ready.get_status("AB", 6)
    assert status == {"A": 1, "B": 1}  # servo on
    assert set(ready.qsrg("AB")) == {"A", "B"}
    raises_number(E.ZR_CNTR_PARAMETER_OUT_OF_RANGE, ready.get_status, "A", 5)


def test_reference_move_runs_and_reports(ready):
    ready.ron({"A": True})
    ready.ref("A")
    ready.wait_reference_done(timeout=120)
    assert ready.get_ref_result("A") == {"A": True}
    assert ready.is_reference_ok("A") == {"A": True}
    assert ready.qpos("A")["A"] == pytest.approx(0.0, abs=0.01)  # home at the switch edge
    raises_number(E.ZR_UNKNOWN_AXIS_IDENTIFIER, ready.mnl, "Q")


def test_brakes(ready):
    assert ready.qbra() == ""  # neither stage has a brake
    ready.bra({"A": True})  # skipped: no brake
    assert ready.qsvo("A") == {"A": True}
