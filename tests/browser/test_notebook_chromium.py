"""A Document shown inline in a notebook: its _repr_html_ (the page in a
sandboxed iframe's srcdoc) draws the scene inside a notebook's page, offline
and without an error. Needs the Python module (KEL_PYTHON_DIR)."""

import os
import sys

import pytest

PYTHON_DIR = os.environ.get("KEL_PYTHON_DIR", "")
pytestmark = pytest.mark.skipif(not PYTHON_DIR, reason="the Python module is not built")


def test_a_document_shows_itself_inline(chromium, scratch):
    sys.path.insert(0, PYTHON_DIR)
    import numpy as np
    import kelvrmla

    doc = kelvrmla.Document()
    background = doc.add_background()
    background.sky_color = [(1, 1, 1)]
    z, x = np.mgrid[-3:3:31j, -3:3:31j]
    doc.add_surface(np.sin(x) * np.cos(z), spacing=0.2, colors=(1, 0, 0))
    doc.add_label("sin x cos z", (3, 1.2, 3), size=0.4)
    doc.add_view_all()
    notebook = os.path.join(scratch, "notebook.html")
    with open(notebook, "w", encoding="utf-8") as page:
        page.write("<!DOCTYPE html><html><body style='margin: 0'><p>Out[1]:</p>%s</body></html>"
                   % doc._repr_html_())

    tab = chromium.open("file://" + notebook, wait_for="document.readyState == 'complete'")
    try:
        tab.browser.pump(15)  # the frame's scene comes after the notebook's page
        frame = tab.evaluate("(r => [r.x, r.y, r.width, r.height].map(Math.round))"
                             "(document.querySelector('iframe').getBoundingClientRect())")
        _, _, rows = tab.screenshot()
        x0, y0, width, height = frame
        pixels = [rows[y][x] for y in range(y0, min(y0 + height, len(rows)))
                  for x in range(x0, min(x0 + width, len(rows[0])))]
        red = sum(r > 150 and g < 90 and b < 90 for r, g, b in pixels)
        assert red > 0.02 * len(pixels), "the surface is not drawn in the frame"
        assert tab.errors() == []
        assert tab.requests() == []
    finally:
        tab.close()
