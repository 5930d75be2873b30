"""Every example's and sample's page in headless Chromium with the network
off: it shows the scene as the window's 3D view does (the sky at the top
corners, the scene's colours where the window's reference pictures have
them), without an error and without a request."""

import pytest

from conftest import EXAMPLES, SAMPLES

WHITE = (255, 255, 255)
BLUE = (40, 40, 220)
# id: sky at the top corners, the scene's own colour, where the window's
# view shows it (fractions of the view), the least share of that area.
PICTURES = {
    2: (WHITE, (255, 0, 0), (0.3, 0.3, 0.4, 0.4), 0.01),  # the red curve
    12: (WHITE, BLUE, (0.2, 0.4, 0.6, 0.4), 0.003),  # the blue end of the lines
    22: ((164, 164, 255), (0, 255, 0), (0, 0.3, 1, 0.4), 0.05),  # trees under a sky brighter at the horizon
    32: (WHITE, BLUE, (0.2, 0.4, 0.6, 0.4), 0.003),
    42: (WHITE, BLUE, (0.4, 0.5, 0.3, 0.3), 0.05),
    101: (WHITE, (255, 0, 0), (0.2, 0.2, 0.6, 0.6), 0.003),
    102: (WHITE, BLUE, (0.2, 0.2, 0.6, 0.6), 0.003),
    103: (WHITE, BLUE, (0.2, 0.2, 0.6, 0.6), 0.003),
}


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def share_of(rows, view, color, area, tolerance):
    """The share of the area's pixels (fractions of the view) within
    tolerance of the colour."""
    x0, y0, width, height = view
    left, top = x0 + int(area[0] * width), y0 + int(area[1] * height)
    right, bottom = left + int(area[2] * width), top + int(area[3] * height)
    pixels = [rows[y][x] for y in range(top, bottom) for x in range(left, right)]
    return sum(distance(p, color) <= tolerance for p in pixels) / max(len(pixels), 1)


@pytest.mark.parametrize("scene", EXAMPLES + SAMPLES)
def test_page_shows_the_scene_offline(chromium, pages, scene):
    tab = chromium.open("file://" + pages[scene])
    try:
        assert tab.state == "shown", tab.evaluate("document.getElementById('kel-status').textContent")
        assert tab.errors() == []
        assert tab.requests() == []
        _, _, rows = tab.screenshot()
        view = tab.view_rectangle()
        sky, feature, where, at_least = PICTURES[scene]
        assert share_of(rows, view, WHITE, (0, 0, 1, 1), 8) < 0.995, "the picture is blank"
        for corner in ((0, 0, 0.05, 0.05), (0.95, 0, 0.05, 0.05)):
            assert share_of(rows, view, sky, corner, 24) > 0.9, "not the sky's colour at a top corner"
        assert share_of(rows, view, feature, where, 40) >= at_least, "the scene's colour is missing"
    finally:
        tab.close()
