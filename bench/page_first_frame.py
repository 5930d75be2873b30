#!/usr/bin/python3
"""page_first_frame.py PAGE...: wall time from navigation to the first frame
of each page in headless Chromium (the page's "kel-first-frame" mark on its
own timeline), 3 runs each, each in a fresh tab."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "browser"))

from browsers import Chromium  # noqa: E402

browser = Chromium()
try:
    for page in sys.argv[1:]:
        times = []
        for _ in range(3):
            tab = browser.open("file://" + os.path.abspath(page), timeout=600)
            times.append(tab.evaluate("performance.getEntriesByName('kel-first-frame')[0]?.startTime") / 1000)
            tab.close()
        print("%-40s first frame after %s s (state %s, %d bytes)" % (
            os.path.basename(page), " ".join("%.2f" % t for t in times), tab.state, os.path.getsize(page)))
finally:
    browser.close()
