"""Boards a test opens itself: out of range, without a camera, a colour board beside board 0,
and what closing a board lets go of."""

import warnings

import pytest

from zrlmv import camera
from zrlmv.camera import Board, ColourTable, EventFd, LmvError


def test_board_out_of_range_raises(camera_installed):
    with pytest.raises(LmvError) as caught:
        Board(10).open()
    assert caught.value.code == -3


def test_no_camera_is_a_warning_and_a_value(camera_installed, monkeypatch):
    monkeypatch.setenv("LMVSIM_NO_CAMERA_1", "1")
    monkeypatch.setenv("LMVSIM_BOARDS", "2")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with Board(1) as b:
            assert b.init_result == camera.NO_CAMERA
    assert any(issubclass(w.category, camera.LmvWarning) for w in caught)


def test_closing_the_board_ends_its_picture_event(camera_installed):
    event = EventFd()
    with Board(0) as b:
        b.begin_wait_image(event)
        event.close()
        assert event.fd >= 0  # still the board's
    assert event.fd == -1  # closed once the board let go of it


def test_close_frees_device_buffers(camera_installed):
    with Board(0) as b:
        buffer = b.alloc_phys()
    assert not buffer.memory.valid


def test_colour_board_channels_and_white_balance(camera_installed, monkeypatch):
    monkeypatch.setenv("LMVSIM_BOARDS", "2")
    monkeypatch.setenv("LMVSIM_CCD_TYP_1", "2")  # a colour CCD: green full, red 3/4, blue 1/2
    with Board(1) as b:
        b.set_colour_table(ColourTable(0, 4095, 0, 4095, 0, 4095))
        picture = b.grab(20)
        colour = camera.convert_to_colour(picture)
        blue, green, red = (colour[..., i].mean() for i in range(3))
        assert green > red > blue
        assert b.auto_color(picture) == 0
        table = b.colour_table()
        assert table.blue_max < table.red_max < table.green_max  # weaker channels amplified
        balanced = camera.convert_to_colour(picture)
        means = [balanced[..., i].mean() for i in range(3)]
        assert max(means) - min(means) < green - blue
