"""The window recovers: a failed first load shows the built-in page and the
application comes back by itself; a certificate that is not trusted never
proceeds; a web process that dies is reloaded once, and shown as failed when
it dies again within a minute; restarts stop at their bound with the window's
own message; retries survive a page that hangs while they load; a proxy that
refuses the tunnel is a failed load; a first load with no answer gets the
window's "still trying" message without being stopped.

The program says on its standard error what it shows; the tests read that,
and the server's own records say what reached it.
"""

import os
import queue
import signal
import socket
import subprocess
import threading
import time
import unittest

from harness import (APP, PORT, PROGRAM, HANG_GUARD_SECONDS, ProgramTestCase, TestServer, page,
                     wait_until)


class RecoveryTestCase(ProgramTestCase):

    def start_program_watching(self):
        """Starts the program as start_program does, keeping its stderr lines."""
        with self.server.lock:
            self.server.pages.setdefault(APP + "/", page())
        self.lines = queue.Queue()
        self.program = subprocess.Popen([PROGRAM], env=self.env, start_new_session=True,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.addCleanup(self._stop_program, self.program)

        def read(stream):
            with stream:
                for line in stream:
                    self.lines.put(line.rstrip("\n"))
        threading.Thread(target=read, args=(self.program.stderr,), daemon=True).start()
        return self.page(APP + "/")

    def wait_line(self, text):
        """Waits for a stderr line containing `text`; returns it."""
        line, _ = self.collect_until(text, HANG_GUARD_SECONDS)
        if line is None:
            raise AssertionError(f"gave up waiting for '{text}' on stderr")
        return line

    def lines_until(self, text):
        """The stderr lines before the first one containing `text`."""
        line, before = self.collect_until(text, HANG_GUARD_SECONDS)
        if line is None:
            raise AssertionError(f"gave up waiting for '{text}' on stderr")
        return before

    def collect_until(self, text, within):
        """(the first stderr line containing `text` or None if none came
        within `within` seconds, however many others came, the lines before)."""
        before = []
        deadline = time.monotonic() + within
        while (left := deadline - time.monotonic()) > 0:
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                break
            if text in line:
                return line, before
            before.append(line)
        return None, before

    def press_return_until(self, text):
        """Presses Return in the program's window until `text` shows on stderr
        (the focused button, the built-in page's or the window's own, may be
        replaced by a timed step just then); returns the lines before it."""
        window = wait_until(
            lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.program.pid)], capture_output=True,
                                   text=True).stdout.split(), "the program's window")[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        before = []
        deadline = time.monotonic() + HANG_GUARD_SECONDS
        while time.monotonic() < deadline:
            subprocess.run(["xdotool", "key", "Return"], check=True)
            line, seen = self.collect_until(text, 2)
            before += seen
            if line is not None:
                return before
        self.fail(f"'{text}' never came")

    def restart_server(self, **options):
        self.server.close()
        self.server = TestServer(**options)
        self.addCleanup(self.server.close)
        self.serve(APP + "/", page())

    def web_processes(self):
        """The engine's web processes of the program (its process group)."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2:].split()
            if name.startswith("WebKitWebProces") and int(fields[2]) == self.program.pid:
                found.append(int(entry))
        return found

    def kill_web_process(self, spare=()):
        """Kills the program's web processes but those in `spare` (gone ones,
        whose numbers may linger); returns the ones killed."""
        processes = wait_until(lambda: [p for p in self.web_processes() if p not in spare],
                               "the web process")
        for pid in processes:
            os.kill(pid, signal.SIGKILL)
        return processes


class Answer:
    """An answer of the test server with any status; with a gate, it waits
    for the test to set the gate before sending anything at all."""

    def __init__(self, status, body, gate=None):
        self.status = status
        self.body = body.encode()
        self.gate = gate

    def send(self, handler):
        if self.gate:
            self.gate.wait(HANG_GUARD_SECONDS)
        handler.send_response(self.status)
        handler.send_header("Content-Type", "text/html; charset=utf-8")
        handler.send_header("Content-Length", str(len(self.body)))
        handler.send_header("Cache-Control", "no-store")
        handler.end_headers()
        handler.wfile.write(self.body)


class RefusingProxy:
    """An HTTP proxy on a port of its own that answers every CONNECT with
    `status` and records the targets it was asked for."""

    def __init__(self, status, headers=()):
        self.status = status
        self.headers = list(headers)
        self.targets = queue.Queue()
        self.socket = socket.socket()
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                request += chunk
            self.targets.put(request.split(b"\r\n")[0].decode(errors="replace"))
            body = b"<html><body>Access denied by the proxy</body></html>"
            head = [f"HTTP/1.1 {self.status} Refused", "Content-Type: text/html",
                    f"Content-Length: {len(body)}", "Connection: close", *self.headers]
            connection.sendall(("\r\n".join(head) + "\r\n\r\n").encode() + body)

    def next_target(self):
        try:
            return self.targets.get(timeout=HANG_GUARD_SECONDS)
        except queue.Empty:
            raise AssertionError("gave up waiting for a request at the proxy") from None

    def close(self):
        self.socket.close()


class ServerDownTest(RecoveryTestCase):

    def test_the_application_appears_by_itself_once_the_server_is_back(self):
        self.server.close()
        self.start_program_watching()
        self.wait_line("showing the built-in page: Can't reach the server")
        # Still down at the next try: the page stays and the waiting grows.
        self.wait_line("showing the built-in page: Can't reach the server")
        self.restart_server()
        self.page(APP + "/").wait_loaded()
        self.assertTrue(self.server.requested(APP + "/"))

    def test_the_button_tries_again_at_once(self):
        self.server.close()
        self.start_program_watching()
        self.wait_line("showing the built-in page")
        # The button has the focus: Return presses it.
        self.press_return_until("trying again, as asked")


class UntrustedCertificateTest(RecoveryTestCase):

    def test_a_wrong_certificate_shows_the_page_and_never_proceeds(self):
        certificate = os.path.join(self.folder, "wrong.pem")
        key = os.path.join(self.folder, "wrong-key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=app.localhost", "-addext", "subjectAltName=DNS:app.localhost",
                        "-keyout", key, "-out", certificate], check=True, capture_output=True)
        self.restart_server(certificate=certificate, key=key)
        self.start_program_watching()
        self.wait_line(f"the certificate of https://{APP}/ is not trusted")
        self.wait_line("showing the built-in page: The connection isn't secure")
        # The page's request never went out over the refused connection.
        with self.server.lock:
            self.assertEqual(self.server.requests, [])


class WebProcessTest(RecoveryTestCase):

    def test_a_dead_web_process_is_reloaded_once_then_the_page_shows(self):
        app = self.start_program_watching()
        app.wait_loaded()
        self.kill_web_process()
        self.wait_line("the page's web process ended")
        app.wait_loaded()
        self.kill_web_process()
        self.wait_line("the page's web process ended")
        self.wait_line("showing the built-in page: The page stopped working")


class RestartBoundTest(RecoveryTestCase):

    def test_restarts_stop_at_the_bound_with_the_windows_own_message(self):
        app = self.start_program_watching()
        app.wait_loaded()
        # The application's page dies: reloaded once.
        killed = self.kill_web_process()
        self.wait_line("the page's web process ended")
        app.wait_loaded()
        # Again: the built-in page; its own process dies: shown again. Each
        # process is killed once it runs its page (one killed while it is
        # being started takes the engine's user-interface process with it).
        for _ in range(2):
            killed += self.kill_web_process(spare=killed)
            self.wait_line("the page's web process ended")
            self.wait_line("showing the built-in page: The page stopped working")
            self.wait_line("the built-in page shows")
        # Once more: the window stops starting pages.
        killed += self.kill_web_process(spare=killed)
        self.wait_line("the page's web process ended")
        self.wait_line("showing the window's own message: The page keeps stopping")
        # Nothing starts by itself any more: up to the user's Reload on the
        # window's own message, the built-in page never comes again.
        before = self.press_return_until("trying again, as asked")
        self.assertFalse([line for line in before if "built-in page" in line], before)
        app.wait_loaded()
        self.wait_line("taking the window's own message away")


class HangDuringRetryTest(RecoveryTestCase):

    def test_retries_go_on_when_the_page_hangs_while_they_load(self):
        # The server answers 503 with a page whose script never returns.
        hanging = "<!doctype html><p>busy</p><script>for (;;) {}</script>"
        self.serve_file(APP + "/", Answer(503, hanging))
        app = self.start_program_watching()
        self.wait_line("showing the built-in page: The server has a problem")
        # The page hangs, and goes on hanging at later retries.
        self.wait_line("the page's web process stopped responding")
        self.wait_line("the page's web process stopped responding")
        # The server is back: a later retry loads the application.
        with self.server.lock:
            del self.server.files[APP + "/"]
        self.serve(APP + "/", page())
        app.wait_loaded()


class ProxyRefusalTest(RecoveryTestCase):

    def start_behind(self, proxy):
        self.addCleanup(proxy.close)
        for name in ("no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"):
            self.env.pop(name, None)
        address = f"http://127.0.0.1:{proxy.port}"
        self.env.update(https_proxy=address, HTTPS_PROXY=address)
        self.start_program_watching()

    def test_a_refused_tunnel_shows_the_built_in_page_and_is_retried(self):
        for status in (403, 502):
            with self.subTest(status=status):
                proxy = RefusingProxy(status)
                self.start_behind(proxy)
                try:
                    self.assertEqual(proxy.next_target(), f"CONNECT {APP} HTTP/1.1")
                    line = self.wait_line("showing the built-in page")
                    self.assertIn("The proxy refused the connection", line)
                    # Retried by itself, through the proxy again.
                    self.assertEqual(proxy.next_target(), f"CONNECT {APP} HTTP/1.1")
                    self.wait_line("showing the built-in page: The proxy refused the connection")
                finally:
                    # The next start must not find this one still running.
                    self._stop_program(self.program)
                # Nothing of it reached the server.
                with self.server.lock:
                    self.assertEqual(self.server.requests, [])

    def test_a_proxy_that_asks_for_a_sign_in_keeps_the_engines_dialog(self):
        proxy = RefusingProxy(407, ['Proxy-Authenticate: Basic realm="test"'])
        self.start_behind(proxy)
        before = self.lines_until("the proxy asks for a sign-in")
        self.assertFalse([line for line in before if "built-in page" in line], before)


class SlowFirstLoadTest(RecoveryTestCase):

    def test_the_window_says_it_is_still_trying_until_the_application_arrives(self):
        # The answer waits until the test lets it go (the test build says
        # "still trying" after 3 s where the product waits 30 s).
        gate = threading.Event()
        self.addCleanup(gate.set)
        self.serve_file(APP + "/", Answer(200, page(), gate))
        app = self.start_program_watching()
        before = self.lines_until("showing the window's own message: The server is slow to answer")
        self.assertFalse([line for line in before if "built-in page" in line], before)
        gate.set()
        app.wait_loaded()
        self.wait_line("taking the window's own message away")
        # The one load went on: it was never stopped and started again.
        with self.server.lock:
            self.assertEqual(self.server.requests.count(APP + "/"), 1)

    def test_try_again_shows_the_view_and_starts_the_load_over(self):
        # The message's button takes it away (whatever the engine puts up
        # meanwhile is seen) and loads the application's address again,
        # which the view had not yet committed; still nothing after the
        # threshold brings the message back.
        gate = threading.Event()
        self.addCleanup(gate.set)
        self.serve_file(APP + "/", Answer(200, page(), gate))
        app = self.start_program_watching()
        self.wait_line("showing the window's own message: The server is slow to answer")
        self.press_return_until("trying again, as asked")
        self.wait_line("taking the window's own message away")
        self.wait_line("showing the window's own message: The server is slow to answer")
        with self.server.lock:
            self.assertEqual(self.server.requests.count(APP + "/"), 2)
        gate.set()
        app.wait_loaded()
        self.wait_line("taking the window's own message away")

    def test_a_server_that_never_answers_ends_on_the_built_in_page(self):
        # Connections are taken but never answered, not even the TLS
        # handshake; the engine's network library gives up on its own.
        self.server.close()
        silent = socket.socket()
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        silent.bind(("127.0.0.1", PORT))
        silent.listen(16)
        self.addCleanup(silent.close)
        self.start_program_watching()
        self.wait_line("showing the window's own message: The server is slow to answer")
        self.wait_line("showing the built-in page: The server is taking too long")


if __name__ == "__main__":
    unittest.main()
