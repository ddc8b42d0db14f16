"""The real program's --version and --help: the answer on standard output,
status 0, and nothing else started. The program gets a Wayland display, an
X display and a session bus that are listening sockets of the test's own,
and an empty home; a connection to any of them, or a file in the home,
means the program went further than answering.

Usage: command_line_program_test.py <zentario-ai>
"""

import os
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = ""
# Only a guard against a hung run; nothing here is timed.
HANG_GUARD_SECONDS = 120


class Listener:
    """A listening socket that counts the connections made to it."""

    def __init__(self, family, address):
        self.socket = socket.socket(family, socket.SOCK_STREAM)
        self.socket.bind(address)
        self.socket.listen(8)
        self.socket.setblocking(False)
        self.connections = []

    def take_connections(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except BlockingIOError:
                return
            self.connections.append(connection)

    def close(self):
        for connection in self.connections:
            connection.close()
        self.socket.close()


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="zentario-cli-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        for path in (self.home, runtime):
            os.makedirs(path, mode=0o700)
        self.wayland = Listener(socket.AF_UNIX, os.path.join(runtime, "wayland-test"))
        self.bus = Listener(socket.AF_UNIX, os.path.join(runtime, "bus"))
        # An X display over TCP on a free port: display number = port - 6000.
        self.x11 = Listener(socket.AF_INET, ("127.0.0.1", 0))
        x11_port = self.x11.socket.getsockname()[1]
        if x11_port <= 6000:
            self.skipTest("no free port above 6000 for the X display")
        for listener in (self.wayland, self.bus, self.x11):
            self.addCleanup(listener.close)
        # Nothing of the test's own session; the sanitizers' settings pass.
        self.env = {name: value for name, value in os.environ.items()
                    if name.endswith("SAN_OPTIONS")}
        self.env.update({
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "WAYLAND_DISPLAY": os.path.join(runtime, "wayland-test"),
            "DISPLAY": f"127.0.0.1:{x11_port - 6000}",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "bus"),
        })

    def run_program(self, *arguments):
        """(status, standard output) once the program has ended; fails as
        soon as it connects to the display or the bus."""
        program = subprocess.Popen([PROGRAM, *arguments], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        listeners = {"Wayland display": self.wayland, "X display": self.x11,
                     "session bus": self.bus}
        deadline = time.monotonic() + HANG_GUARD_SECONDS
        try:
            while program.poll() is None and time.monotonic() < deadline:
                select.select([l.socket for l in listeners.values()], [], [], 0.1)
                for listener in listeners.values():
                    listener.take_connections()
                if any(listener.connections for listener in listeners.values()):
                    break
        finally:
            if program.poll() is None:
                program.kill()
            output, errors = program.communicate()
        for listener in listeners.values():
            listener.take_connections()
        touched = [name for name, listener in listeners.items() if listener.connections]
        self.assertEqual(touched, [], f"{arguments}: connected to these; stderr: {errors!r}")
        self.assertIsNotNone(program.returncode)
        return program.returncode, output.decode()

    def assert_home_untouched(self):
        made = [os.path.join(root, name) for root, folders, files in os.walk(self.home)
                for name in folders + files]
        self.assertEqual(made, [])

    def test_version_prints_the_name_and_version(self):
        for arguments in (["--version"], ["--version", "https://example.org/"]):
            status, output = self.run_program(*arguments)
            self.assertEqual((status, output), (0, "ZENTARIO AI 1.0.1\n"), arguments)
        self.assert_home_untouched()

    def test_help_prints_a_short_usage(self):
        for arguments in (["--help"], ["-h"], ["--version", "--help"]):
            status, output = self.run_program(*arguments)
            self.assertEqual(status, 0, arguments)
            self.assertTrue(output.startswith("Usage: zentario-ai [OPTION...]\n"), output)
            self.assertIn("--version", output)
        self.assert_home_untouched()


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
