#!/usr/bin/python3
"""page_first_frame.py [--runs N] PAGE...: wall time from navigation to the
first frame of each page in headless Chromium (the page's "kel-first-frame"
mark on its own timeline), N runs each (3 by default), each in a fresh tab."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "browser"))

from browsers import Chromium  # noqa: E402

FIRST_FRAME = "(mark => mark && mark.startTime / 1000)(performance.getEntriesByName('kel-first-frame')[0])"

arguments = sys.argv[1:]
runs = 3
if arguments[:1] == ["--runs"]:
    runs, arguments = int(arguments[1]), arguments[2:]
browser = Chromium()
try:
    for page in arguments:
        times = []
        for _ in range(runs):
            # The mark is read as soon as it is there: a large scene keeps the
            # page busy drawing after it.
            tab = browser.open("file://" + os.path.abspath(page), wait_for=FIRST_FRAME, timeout=900)
            times.append(tab.state)
            tab.close()
        print("%-28s %11d bytes, first frame after %s s" % (
            os.path.basename(page), os.path.getsize(page), " ".join("%.2f" % t if t else "-" for t in times)))
finally:
    browser.close()
