"""scripts/demo-server.sh, which scripts/run.sh runs the demo's window under:
the server is up while the window is, and however the window ends (closed,
or the run interrupted) no server and no temporary folder are left; a port
already taken, or a server that does not come up, ends the run at once with
a message naming the port and a non-zero status. A stand-in takes the
program's place, so nothing is built."""

import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "demo-server.sh")
# Only a guard against a hung run; nothing here is timed.
HANG_GUARD_SECONDS = 120

# The window's stand-in: notes what it was given, fetches the demo page as the
# window would, then stays open until the test's file says "close".
WINDOW = textwrap.dedent("""
    import json, os, socket, ssl, sys, time
    notes, port = sys.argv[1], int(sys.argv[2])
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    with socket.create_connection(("127.0.0.1", port)) as raw:
        with context.wrap_socket(raw, server_hostname="app.localhost") as tls:
            tls.sendall(b"GET / HTTP/1.0\\r\\nHost: app.localhost\\r\\n\\r\\n")
            status = tls.recv(64).split(b"\\r\\n")[0].decode()
    with open(notes + ".part", "w") as f:
        json.dump({"pid": os.getpid(), "server": int(os.environ["DEMO_SERVER_PID"]),
                   "ready_file": os.environ["DEMO_READY_FILE"], "status": status}, f)
    os.rename(notes + ".part", notes)
    while not os.path.exists(notes + ".close"):
        time.sleep(0.05)
""")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child not yet reaped by its parent counts as gone.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def wait_until(condition, what):
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(f"gave up waiting for {what}")


class DemoServerTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="zentario-demo-test-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        # The script's own temporary folders go here, to be counted.
        self.tmp = os.path.join(self.folder, "tmp")
        os.mkdir(self.tmp)
        self.notes = os.path.join(self.folder, "window.json")
        self.env = dict(os.environ, TMPDIR=self.tmp)

    def start(self, port, *command, env=None):
        return subprocess.Popen([SCRIPT, str(port), *command], env=dict(self.env, **(env or {})),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                start_new_session=True)

    def finish(self, run):
        try:
            out, err = run.communicate(timeout=HANG_GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            raise AssertionError("gave up waiting for the script to end") from None
        return run.returncode, out, err

    def window(self, port):
        return [sys.executable, "-c", WINDOW, self.notes, str(port)]

    def open_window(self, port):
        """Starts the script with the stand-in window; returns the run and
        what the window noted once it showed the page."""
        run = self.start(port, *self.window(port))
        self.addCleanup(lambda: run.poll() is None and os.killpg(run.pid, signal.SIGKILL))
        wait_until(lambda: os.path.exists(self.notes) or run.poll() is not None,
                   "the stand-in window to show the page")
        self.assertTrue(os.path.exists(self.notes), run.stderr.read() if run.poll() else "")
        with open(self.notes) as f:
            notes = json.load(f)
        self.assertEqual(notes["status"], "HTTP/1.0 200 OK")
        self.assertTrue(notes["ready_file"].startswith(self.tmp + os.sep))
        return run, notes

    def assert_nothing_left(self, notes, port):
        for pid in (notes["pid"], notes["server"]):
            wait_until(lambda: not alive(pid), f"process {pid} to end")
        self.assertEqual(os.listdir(self.tmp), [])
        with socket.socket() as s:  # the port is free again
            s.bind(("127.0.0.1", port))

    def test_closing_the_window_stops_the_server_and_removes_its_files(self):
        port = free_port()
        run, notes = self.open_window(port)
        open(self.notes + ".close", "w").close()
        status, out, _ = self.finish(run)
        self.assertEqual(status, 0)
        self.assertIn(f"app.localhost:{port}", out)
        self.assert_nothing_left(notes, port)

    def test_an_interrupted_or_terminated_run_stops_everything(self):
        for sent, expected in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sent.name):
                if os.path.exists(self.notes):
                    os.remove(self.notes)
                port = free_port()
                run, notes = self.open_window(port)
                # Ctrl+C reaches the terminal's whole process group.
                if sent == signal.SIGINT:
                    os.killpg(run.pid, sent)
                else:
                    run.send_signal(sent)
                status, _, _ = self.finish(run)
                self.assertEqual(status, expected)
                self.assert_nothing_left(notes, port)

    def test_a_taken_port_ends_the_run_at_once(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            status, _, err = self.finish(self.start(port, *self.window(port)))
        self.assertEqual(status, 1)
        self.assertIn(f"port {port} is already taken", err)
        self.assertFalse(os.path.exists(self.notes), "the window was opened")
        self.assertEqual(os.listdir(self.tmp), [])

    def test_a_server_that_does_not_come_up_ends_the_run(self):
        pid_file = os.path.join(self.folder, "server.pid")
        servers = {
            "ends": ("import sys; print('no certificate', file=sys.stderr); sys.exit(3)",
                     "ended (status 3) before it listened"),
            "hangs": (f"import os, time; open({pid_file!r}, 'w').write(str(os.getpid())); "
                      "time.sleep(600)", "did not listen on port {port} within 1 s"),
        }
        for name, (code, message) in servers.items():
            with self.subTest(server=name):
                server = os.path.join(self.folder, f"{name}.py")
                with open(server, "w") as f:
                    f.write(code)
                port = free_port()
                status, _, err = self.finish(self.start(
                    port, *self.window(port),
                    env={"DEMO_SERVER": f"{sys.executable} {server}", "DEMO_SERVER_WAIT": "1"}))
                self.assertEqual(status, 1)
                self.assertIn(f"port {port}", err)
                self.assertIn(message.format(port=port), err)
                self.assertFalse(os.path.exists(self.notes), "the window was opened")
                self.assertEqual(os.listdir(self.tmp), [])
        with open(pid_file) as f:
            hung = int(f.read())
        wait_until(lambda: not alive(hung), "the hung server to be stopped")


if __name__ == "__main__":
    unittest.main()
