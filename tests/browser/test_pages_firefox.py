"""The five examples' pages in Firefox ESR with the network off: each shows
its scene without an error on the console and without a request."""

import pytest

from conftest import EXAMPLES
from firefox import Firefox

# Firefox's own parts also write to the console; what they write names them.
FIREFOX_OWN = ("resource://", "chrome://", "RSLoader")


@pytest.fixture(scope="module")
def firefox():
    browser = Firefox()
    yield browser
    browser.close()


def page_errors(console):
    lines = console.splitlines()
    return [line for line in lines if line.startswith(("console.error:", "JavaScript error:"))
            and not any(own in line for own in FIREFOX_OWN)]


@pytest.mark.parametrize("scene", EXAMPLES)
def test_example_page_opens_without_an_error(firefox, pages, scene):
    before = len(firefox.console_so_far())
    state = firefox.open("file://" + pages[scene])
    assert state == "shown", firefox.evaluate("document.getElementById('kel-status').textContent")
    assert page_errors(firefox.console_so_far()[before:]) == []
    requests = firefox.evaluate("performance.getEntriesByType('resource').map(e => e.name)")
    assert [url for url in requests if not url.startswith(("data:", "blob:"))] == []
