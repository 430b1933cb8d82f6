"""Macros recorded on the boards, listed, run and deleted, and TAL command lines, against
corvane-sim. Listing the boards' macros waits for each board to fall silent."""

import pytest

from conftest import raises_number
from zrlmv import motion_errors
from zrlmv.motion import CorvaneError

E = motion_errors


def test_macro_recorded_listed_run_and_deleted(ready):
    with ready.macro("AMC3"):
        assert ready.is_recording_macro()
        ready.mvr({"A": 0.5})
        ready.wac("ONT? A = 1")
    assert not ready.is_recording_macro()
    assert "AMC3" in ready.qmac()
    lines = ready.qmac("AMC3")
    assert lines[0].startswith("MVR A") and lines[1] == "WAC ONT? A = 1"
    ready.mac_start("AMC3", repetitions=2)
    ready.mac_del("AMC3")
    assert "AMC3" not in ready.qmac()
    raises_number(E.ZR_CNTR_MACRO_RECORDING_NOT_ACTIVE, ready.mac_end)
    raises_number(E.ZR_CNTR_INVALID_MAC_PARAMETER, ready.mac_beg, "A-MC")


def test_macro_block_that_fails_stores_nothing(ready):
    with pytest.raises(CorvaneError) as caught:
        with ready.macro("AMC4"):
            ready.mvr({"B": 1.0})  # another board's axis
    assert caught.value.number == E.ZR_CNTR_MACRO_RECORD_ERROR
    assert not ready.is_recording_macro()
    assert "AMC4" not in ready.qmac()


def test_tal_lines_move_and_answer(ready):
    assert ready.tal("MOV A 1.5 B -2\nMOV? A B") == ["A=1.500000", "B=-2.000000"]
    ready.wait_on_target("AB", timeout=60)
    assert ready.tal("POS? A B") == ["A=1.500000", "B=-2.000000"]
    assert ready.tal(["POS? A", "SVO? B"]) == ["A=1.500000", "B=1"]
    assert ready.tal("") == []
    raises_number(E.ZR_CNTR_UNKNOWN_COMMAND, ready.tal, "XYZZY A")  # returns TRUE, error 2
    raises_number(E.ZR_UNKNOWN_AXIS_IDENTIFIER, ready.tal, "MOV X 1")
    assert ready.get_error() == 0  # read once by the failed call
    with ready.macro("AMC1"):
        assert ready.tal("MVR A 1") == []  # recorded, not carried out
    assert ready.tal("MAC? AMC1")[0] == "MVR A1"
    assert ready.tal("POS? A") == ["A=1.500000"]
