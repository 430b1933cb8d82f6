"""Macros recorded on the boards, listed, run and deleted, against corvane-sim. Listing the
boards' macros waits for each board to fall silent, and storing one for the board's write."""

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
