"""A page whose texts try to break it (an end of script, a comment, quotes,
non-ASCII): it opens without an error and shows every text unchanged. Its
Anchor opens its url when clicked, one whose url would run code does not,
and choosing a viewpoint moves the camera."""

import json
import os
import subprocess

import pytest

HOSTILE = "</script><!-- \"quoted\" 'single' & <b>bold</b> --> Grüße ☃ </div>"
TITLE = "Title </title><script>alert(1)</script> ☃"
DEF = "Grüße-Ω"
URL = "https://example.org/a?b=</script>&c=\"'<!--ü"


@pytest.fixture(scope="module")
def tab(chromium, scratch):
    page = os.path.join(scratch, "hostile.html")
    subprocess.run([os.environ["KEL_PAGE_FIXTURE"], page, TITLE, DEF, HOSTILE, URL, HOSTILE], check=True)
    opened = chromium.open("file://" + page)
    yield opened
    opened.close()


def js(text):
    return json.dumps(text)


def test_opens_without_an_error_or_a_request(tab):
    assert tab.state == "shown", tab.evaluate("document.getElementById('kel-status').textContent")
    assert tab.errors() == []
    assert tab.requests() == []


def test_shows_every_text_unchanged(tab):
    assert tab.evaluate("document.title") == TITLE
    assert tab.evaluate("Array.from(document.querySelectorAll('#kel-viewpoints option'), o => o.textContent)") == [
        HOSTILE, "side"]
    scene = "document.querySelector('x3d-canvas').browser.currentScene"
    anchor = "%s.getNamedNode(%s)" % (scene, js(DEF))
    assert tab.evaluate(anchor + ".getNodeName()") == DEF
    assert tab.evaluate(anchor + ".description") == HOSTILE
    assert tab.evaluate("Array.from(%s.url)" % anchor) == [URL]
    assert tab.evaluate("Array.from(%s.getNamedNode('label').string)" % scene) == [HOSTILE]


def click_box(tab, side):
    """Clicks the middle of the left (-1) or right (+1) box."""
    x, y, width, height = tab.view_rectangle()
    # A box 2.5 beside the middle, 10 away, in a view of 45 degrees.
    offset = 2.5 / 10 / 0.41421 * min(width, height) / 2
    tab.click(x + width / 2 + side * offset, y + height / 2)
    tab.browser.pump(1)
    # A window opened in front: this page draws again only in front.
    tab.send("Page.bringToFront")


def test_an_anchor_opens_its_url_and_one_that_would_run_code_does_not(tab):
    click_box(tab, -1)
    assert tab.opened_windows() == [tab.evaluate("new URL(%s).href" % js(URL))]
    click_box(tab, +1)
    assert len(tab.opened_windows()) == 1
    assert tab.evaluate("document.title") == TITLE
    assert tab.evaluate("document.getElementById('kel-status').textContent").startswith("Not opened: javascript:")
    assert tab.errors() == []


def test_choosing_a_viewpoint_moves_the_camera(tab):
    camera = "(b => Array.from(b.getActiveLayer().getViewpoint().getUserPosition()).map(Math.round))" \
             "(document.querySelector('x3d-canvas').browser)"
    assert tab.evaluate(camera) == [0, 0, 10]
    tab.evaluate("(c => { c.selectedIndex = 1; c.dispatchEvent(new Event('change')); })"
                 "(document.getElementById('kel-viewpoints'))")
    tab.browser.pump(3)  # the camera glides there
    assert tab.evaluate(camera) == [10, 0, 0]
    assert tab.evaluate("document.querySelector('x3d-canvas').browser.getActiveLayer().getViewpoint()"
                        "._description.getValue()") == "side"
