"""A small client of Chromium's DevTools protocol, on the standard library only.

    with Browser(headless=True) as browser:          # starts Debian's chromium
        page = browser.page()
        page.call("Page.navigate", url="http://127.0.0.1:8080/")
        line = page.wait_console(lambda text: "GameOver" in text, timeout=60)

Chromium runs with software WebGL 2 (SwiftShader), a profile folder of its own (given, or a
temporary one removed at the end) and, as root, --no-sandbox. The page's console lines are kept in
order (page.console) as they arrive.
"""
import base64
import http.client
import json
import os
import queue
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time


class ProtocolError(Exception):
    pass


class WebSocket:
    """The client side of RFC 6455, text messages only (what DevTools speaks)."""

    def __init__(self, url, timeout=30):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        if not m:
            raise ProtocolError("not a ws:// address: " + url)
        host, port, path = m.group(1), int(m.group(2)), m.group(3)
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ProtocolError("the DevTools server closed the connection during the handshake")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ProtocolError("handshake refused: " + head.decode(errors="replace").splitlines()[0])
        self.sock.settimeout(None)
        self.lock = threading.Lock()

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise EOFError("connection closed")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        with self.lock:
            self.sock.sendall(header + mask + masked)

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def receive(self):
        """The next whole text message; EOFError once the connection is closed."""
        message = b""
        while True:
            b0, b1 = self._read(2)
            opcode, n = b0 & 0x0F, b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            mask = self._read(4) if b1 & 0x80 else None
            payload = self._read(n)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            if opcode == 0x8:
                raise EOFError("closed by the browser")
            if opcode == 0x9:
                self._send_frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if b0 & 0x80:
                    return message.decode()

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


class Page:
    """One page target: commands with their answers, events, and the console."""

    def __init__(self, url):
        self.ws = WebSocket(url)
        self.next_id = 0
        self.answers = {}
        self.answered = threading.Condition()
        self.events = queue.Queue()
        self.console = []  # the page's console lines, in order
        self.console_times = []  # when each was logged: ms since the epoch, the page's clock
        self.console_changed = threading.Condition()
        self.listeners = []
        self.reader = threading.Thread(target=self._read_loop, daemon=True)
        self.reader.start()

    def _read_loop(self):
        try:
            while True:
                message = json.loads(self.ws.receive())
                if "id" in message:
                    with self.answered:
                        self.answers[message["id"]] = message
                        self.answered.notify_all()
                    continue
                method = message.get("method")
                if method == "Runtime.consoleAPICalled":
                    params = message["params"]
                    text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
                    with self.console_changed:
                        self.console_times.append(params.get("timestamp", 0.0))
                        self.console.append(text)
                        self.console_changed.notify_all()
                elif method == "Log.entryAdded":
                    # The browser's own messages about the page (after Log.enable): WebGL's errors,
                    # failed loads, deprecations.
                    entry = message["params"]["entry"]
                    text = f"browser {entry.get('level', '')}: {entry.get('text', '')}"
                    with self.console_changed:
                        self.console_times.append(entry.get("timestamp", 0.0))
                        self.console.append(text)
                        self.console_changed.notify_all()
                elif method == "Runtime.exceptionThrown":
                    details = message["params"]["exceptionDetails"]
                    text = "uncaught: " + details.get("exception", {}).get("description", details.get("text", ""))
                    with self.console_changed:
                        self.console_times.append(message["params"].get("timestamp", 0.0))
                        self.console.append(text)
                        self.console_changed.notify_all()
                self.events.put(message)
        except (EOFError, OSError):
            with self.answered:
                self.answers[-1] = None
                self.answered.notify_all()

    def call(self, method, timeout=60, **params):
        with self.answered:
            self.next_id += 1
            ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        with self.answered:
            while ident not in self.answers:
                if -1 in self.answers:
                    raise ProtocolError(f"{method}: the browser went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError(f"{method}: no answer in {timeout} s")
                self.answered.wait(left)
            answer = self.answers.pop(ident)
        if "error" in answer:
            raise ProtocolError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise ProtocolError("evaluate: " + json.dumps(result["exceptionDetails"])[:500])
        return result.get("result", {}).get("value")

    def wait_console(self, predicate, timeout, start=0):
        """The first console line from index `start` on that satisfies `predicate`, and its index;
        ProtocolError when none comes within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        with self.console_changed:
            while True:
                for i in range(start, len(self.console)):
                    if predicate(self.console[i]):
                        return self.console[i], i
                start = len(self.console)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError(f"no such console line in {timeout} s")
                self.console_changed.wait(left)

    def screenshot(self, path, timeout=300):
        # A frame of a level at a phone's size in software WebGL takes long on a loaded machine, and
        # the capture waits for one: the limit only catches a page that stopped drawing.
        data = self.call("Page.captureScreenshot", timeout=timeout, format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def tap(self, x, y):
        """A finger down and up at (x, y) in the page's CSS pixels."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        time.sleep(0.15)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def close(self):
        self.ws.close()


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, profile=None, extra_args=()):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="fpsgame-chromium-")
        self.extra_args = list(extra_args)
        self.process = None
        self.pages = []

    def __enter__(self):
        chromium = find_chromium()
        if not chromium:
            raise ProtocolError("no chromium")
        args = [chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-port=0", "--user-data-dir=" + self.profile, "--no-first-run",
                "--no-default-browser-check", "--autoplay-policy=user-gesture-required", "--mute-audio",
                *self.extra_args, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 30
        self.endpoint = None
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            m = re.search(r"DevTools listening on ws://([^/]+)/", line)
            if m:
                self.endpoint = m.group(1)
                break
        if not self.endpoint:
            self.__exit__(None, None, None)
            raise ProtocolError("chromium did not start its DevTools server")
        # Chromium's own log goes on; it is drained so that the pipe never fills.
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        return self

    def page(self):
        host, port = self.endpoint.rsplit(":", 1)
        connection = http.client.HTTPConnection(host, int(port), timeout=10)
        connection.request("GET", "/json/list")
        targets = json.loads(connection.getresponse().read())
        connection.close()
        for target in targets:
            if target.get("type") == "page":
                page = Page(target["webSocketDebuggerUrl"])
                self.pages.append(page)
                return page
        raise ProtocolError("chromium has no page")

    def __exit__(self, *exc):
        for page in self.pages:
            page.close()
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
        return False
