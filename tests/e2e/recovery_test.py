"""The window recovers: a failed first load shows the built-in page and the
application comes back by itself; a certificate that is not trusted never
proceeds; a web process that dies is reloaded once, and shown as failed when
it dies again within a minute.

The program says on its standard error what it shows; the tests read that,
and the server's own records say what reached it.
"""

import os
import queue
import signal
import subprocess
import threading
import time
import unittest

from harness import APP, PROGRAM, HANG_GUARD_SECONDS, ProgramTestCase, TestServer, page, wait_until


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
        while True:
            try:
                line = self.lines.get(timeout=HANG_GUARD_SECONDS)
            except queue.Empty:
                raise AssertionError(f"gave up waiting for '{text}' on stderr") from None
            if text in line:
                return line

    def seen_line(self, text, within):
        """Whether a stderr line containing `text` comes within `within` seconds."""
        deadline = time.monotonic() + within
        while (left := deadline - time.monotonic()) > 0:
            try:
                if text in self.lines.get(timeout=left):
                    return True
            except queue.Empty:
                return False
        return False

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

    def kill_web_process(self):
        processes = wait_until(self.web_processes, "the web process")
        for pid in processes:
            os.kill(pid, signal.SIGKILL)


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
        window = wait_until(
            lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.program.pid)], capture_output=True,
                                   text=True).stdout.split(), "the program's window")[0]
        # The button has the focus: Return presses it. A timed retry may be
        # replacing the page just then, so the key is pressed until it lands.
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        deadline = time.monotonic() + HANG_GUARD_SECONDS
        while time.monotonic() < deadline:
            subprocess.run(["xdotool", "key", "Return"], check=True)
            if self.seen_line("trying again, as asked", within=2):
                return
        self.fail("the button was never pressed")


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


if __name__ == "__main__":
    unittest.main()
