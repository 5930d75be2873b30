"""Headless Firefox ESR driven through Marionette (its own protocol, on a
loopback port), with the network shut off and what pages write to their
console copied to its output: what the page tests open pages with in
Firefox. Only the standard library."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Firefox:
    def __init__(self, width=400, height=380):
        self.profile = tempfile.mkdtemp(prefix="kel-firefox-")
        self.port = free_port()
        prefs = {
            "marionette.port": self.port,
            # What a page writes to its console, and its uncaught errors, on stdout.
            "devtools.console.stdout.content": True,
            # No network: every request goes to a proxy that is not there.
            "network.proxy.type": 1,
            "network.proxy.http": "127.0.0.1", "network.proxy.http_port": 9,
            "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": 9,
            "network.proxy.allow_hijacking_localhost": True,
            "network.dns.disablePrefetch": True,
            "network.captive-portal-service.enabled": False,
            "app.update.enabled": False, "browser.shell.checkDefaultBrowser": False,
            "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.enabled": False,
            "browser.startup.homepage_override.mstone": "ignore", "startup.homepage_welcome_url": "about:blank",
            "webgl.force-enabled": True,
            # Nothing of Firefox's own that would try to reach a server.
            "app.normandy.enabled": False, "messaging-system.rsexperimentloader.enabled": False,
            "services.settings.server": "data:,", "browser.backup.enabled": False,
            "browser.backup.scheduled.enabled": False, "extensions.update.enabled": False,
            "browser.safebrowsing.update.enabled": False, "network.connectivity-service.enabled": False,
        }
        with open(os.path.join(self.profile, "user.js"), "w") as user:
            for name, value in prefs.items():
                user.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.output = tempfile.TemporaryFile()
        # Headless Firefox has no OpenGL for WebGL: it runs on a display of
        # its own (Xvfb), with Mesa drawing in software.
        read_end, write_end = os.pipe()
        self.display = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                         "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                                        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        environment = dict(os.environ, DISPLAY=":" + number, LIBGL_ALWAYS_SOFTWARE="1")
        environment.pop("MOZ_HEADLESS", None)
        self.process = subprocess.Popen(
            ["firefox-esr", "--marionette", "--no-remote", "--profile", self.profile,
             "--width", str(width), "--height", str(height), "about:blank"],
            stdout=self.output, stderr=subprocess.STDOUT, env=environment)
        deadline = time.monotonic() + 60
        while True:
            try:
                self.connection = socket.create_connection(("127.0.0.1", self.port), timeout=60)
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise
                time.sleep(0.2)
        self._buffer = b""
        self._last_id = 0
        self._receive()  # the greeting
        self.send("WebDriver:NewSession", {"capabilities": {}})

    def close(self):
        try:
            self.send("Marionette:Quit", {})
        except Exception:
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.connection.close()
        self.output.close()
        self.display.terminate()
        self.display.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _receive(self):
        while b":" not in self._buffer:
            self._buffer += self._read()
        length, rest = self._buffer.split(b":", 1)
        while len(rest) < int(length):
            rest += self._read()
        message, self._buffer = rest[:int(length)], rest[int(length):]
        return json.loads(message)

    def _read(self):
        piece = self.connection.recv(1 << 20)
        if not piece:
            raise EOFError("Firefox has ended")
        return piece

    def send(self, command, params):
        self._last_id += 1
        body = json.dumps([0, self._last_id, command, params]).encode()
        self.connection.sendall(str(len(body)).encode() + b":" + body)
        while True:
            _, answer_id, error, result = self._receive()
            if answer_id == self._last_id:
                if error:
                    raise RuntimeError(command + ": " + json.dumps(error))
                return result

    def evaluate(self, expression):
        return self.send("WebDriver:ExecuteScript", {"script": "return " + expression, "args": []})["value"]

    def console_so_far(self):
        """What pages have written to the console, as Firefox printed it."""
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def open(self, url, wait_for="document.body?.dataset.scene", timeout=90):
        """Navigates to url and waits until wait_for gives a value; returns it."""
        self.send("WebDriver:Navigate", {"url": url})
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            state = self.evaluate(wait_for)
            if state:
                return state
            time.sleep(0.2)
        return None
