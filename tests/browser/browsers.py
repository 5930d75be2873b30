"""Headless Chromium driven through its DevTools protocol on a pipe, with
the network shut off: what the page tests open pages with. Only the
standard library."""

import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

from png_pixels import read_png


class Chromium:
    def __init__(self, width=400, height=380):
        self.profile = tempfile.mkdtemp(prefix="kel-chromium-")
        to_browser, self._to_browser = os.pipe()
        self._from_browser, from_browser = os.pipe()

        def on_fds_3_and_4():
            os.dup2(to_browser, 3)
            os.dup2(from_browser, 4)

        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--remote-debugging-pipe",
             "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             # WebGL without a GPU.
             "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
             # No network: every host is unknown and every proxy refused.
             "--proxy-server=127.0.0.1:9", "--host-resolver-rules=MAP * ~NOTFOUND",
             "--hide-scrollbars", "--window-size=%d,%d" % (width, height), "about:blank"],
            pass_fds=(3, 4), preexec_fn=on_fds_3_and_4,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.width, self.height = width, height
        self._buffer = b""
        self._last_id = 0
        self.events = []

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None, session=None, timeout=60):
        self._last_id += 1
        message = {"id": self._last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read(deadline)
            if answer is None:
                raise TimeoutError(method)
            if answer.get("id") == self._last_id:
                if "error" in answer:
                    raise RuntimeError(method + ": " + json.dumps(answer["error"]))
                return answer["result"]
            self.events.append(answer)

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while (message := self._read(deadline)) is not None:
            self.events.append(message)

    def _read(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._from_browser], [], [], left)[0]:
                return None
            piece = os.read(self._from_browser, 1 << 20)
            if not piece:
                raise EOFError("Chromium has ended")
            self._buffer += piece
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def open(self, url, wait_for="document.body?.dataset.scene", timeout=60):
        """A new tab on the url, watched from its start; waits until
        wait_for gives a value."""
        return Tab(self, url, wait_for, timeout)


class Tab:
    def __init__(self, browser, url, wait_for, timeout):
        self.browser, self.url = browser, url
        self.target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.send("Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Log", "Network", "Page"):
            self.send(domain + ".enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": browser.width, "height": browser.height, "deviceScaleFactor": 1, "mobile": False})
        self.first = len(browser.events)
        self.send("Page.navigate", {"url": url})
        deadline = time.monotonic() + timeout
        self.state = None
        while time.monotonic() < deadline:
            try:
                self.state = self.evaluate(wait_for, timeout)
            except RuntimeError:  # the page is still on its way
                self.state = None
            if self.state:
                break
            browser.pump(0.1)

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})

    def evaluate(self, expression, timeout=60):
        answer = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True},
                           timeout)
        if "exceptionDetails" in answer:
            raise RuntimeError(expression + ": " + answer["exceptionDetails"].get("exception", {}).get(
                "description", answer["exceptionDetails"]["text"]))
        return answer["result"].get("value")

    def _events(self, method):
        return [e["params"] for e in self.browser.events[self.first:]
                if e.get("method") == method and e.get("sessionId") == self.session]

    def errors(self):
        """Console errors, uncaught exceptions and errors the browser logged."""
        found = []
        for call in self._events("Runtime.consoleAPICalled"):
            if call["type"] in ("error", "assert"):
                found.append("console: " + " ".join(str(a.get("value", a.get("description"))) for a in call["args"]))
        for thrown in self._events("Runtime.exceptionThrown"):
            details = thrown["exceptionDetails"]
            found.append("exception: " + details.get("exception", {}).get("description", details["text"]))
        for entry in self._events("Log.entryAdded"):
            if entry["entry"]["level"] == "error":
                found.append("log: " + entry["entry"]["text"] + " " + entry["entry"].get("url", ""))
        return found

    def requests(self):
        """Every request beyond the page itself that leaves the page:
        data and blob addresses are the page's own."""
        urls = [r["request"]["url"] for r in self._events("Network.requestWillBeSent")]
        return [u for u in urls if u != self.url and not u.startswith(("data:", "blob:"))]

    def opened_windows(self):
        return [w["url"] for w in self._events("Page.windowOpen")]

    def screenshot(self):
        shot = self.send("Page.captureScreenshot", {"format": "png"})
        return read_png(base64.b64decode(shot["data"]))

    def view_rectangle(self):
        """The 3D view's place on the page: x, y, width, height."""
        box = self.evaluate("(r => [r.x, r.y, r.width, r.height])("
                            "document.querySelector('x3d-canvas').getBoundingClientRect())")
        return [round(v) for v in box]

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none",
                       "clickCount": 1})
            self.browser.pump(0.05)
