"""Tables loaded into the camera library and settings found from pictures: output and colour
tables, automatic levels. Each test leaves tables that cannot be read back, so the next one gets
board 0 opened afresh."""

import numpy as np
import pytest

from conftest import first_picture, raises_code
from zrlmv import camera
from zrlmv.camera import ColourTable


def test_output_table_set_read_and_used(running):
    running.load_output_lut(np.full(4096, 7, np.uint8))
    picture = first_picture(running.read_image)
    assert (camera.convert_to_8bit(picture) == 7).all()
    running.set_bw_table(100, 1000, gamma=False)
    assert running.bw_table() == (100, 1000, False)
    flipped = camera.convert_to_8bit(picture, mode=1)
    np.testing.assert_array_equal(flipped, camera.convert_to_8bit(picture)[::-1])
    raises_code(-3, running.set_bw_table, 1000, 100)
    with pytest.raises(ValueError, match="4096"):
        running.load_output_lut(np.zeros(10, np.uint8))


def test_colour_tables(board):
    ramp = np.arange(4096) >> 4
    board.load_color_lut(ramp, ramp, ramp)
    board.load_pseudo_color_lut(*(np.arange(256),) * 3)
    table = ColourTable(10, 3000, 20, 3010, 30, 3020, gamma=True)
    board.set_colour_table(table)
    assert board.colour_table() == table
    raises_code(-3, board.set_colour_table, ColourTable(red_min=4095))


def test_automatic_levels_and_exposure(running):
    picture = first_picture(running.read_image)
    low, high = running.auto_minmax(picture)
    assert (low, high) == (picture.min(), picture.max())
    low2, high2 = running.auto_minmax(picture, percent=(5, 5))
    assert low <= low2 < high2 <= high
    running.stop_coc(0)
    result, exposure, shot = running.auto_range(1, picture=True)
    assert result in (0, 100, 101, 102) and exposure > 0 and shot.shape == (480, 640)
    assert running.auto_color(picture) in (0, 100)
    raises_code(-3, running.auto_color, picture[:1, :1])
