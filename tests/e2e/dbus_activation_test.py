"""The program started the ways a desktop starts an application: its desktop
entry (DBusActivatable) and session bus service, from the package's
templates, in the user's data folder that the test's session bus reads. A
launcher that opens the entry by its id, and org.freedesktop.Application's
Activate, go through the session bus, which starts the program through its
service file; `gio launch` with the entry's file (which GLib 2.74 loads
without its id, so it runs the entry's Exec line) is a normal start. Each
starts the program or brings its window forward; a notification click
afterwards still reaches the page."""

import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

import desktop
from harness import (APP, DESKTOP_LAUNCHER, HANG_GUARD_SECONDS, LISTEN_FOR_CLICKS,
                     NOTIFICATION_SERVER, PROGRAM, page, wait_until)

DESKTOP_FILES = os.environ.get("ZENTARIO_E2E_DESKTOP_FILES", "")
APPLICATION_ID = "ai.zentario.desktop.e2e"
OBJECT_PATH = "/" + APPLICATION_ID.replace(".", "/")


class DBusActivationTest(desktop.DesktopTestCase):
    notification_server = True

    def setUp(self):
        missing = [t for t in ("gio", "gdbus") if not shutil.which(t)]
        if missing:
            self.skipTest("missing: " + ", ".join(missing))
        if not DESKTOP_FILES or not DESKTOP_LAUNCHER or not NOTIFICATION_SERVER:
            self.skipTest("ZENTARIO_E2E_DESKTOP_FILES, _DESKTOP_LAUNCHER or "
                          "_NOTIFICATION_SERVER is not set")
        super().setUp()

    def _environment(self):
        # In place before the session bus starts, which reads them.
        env = super()._environment()
        shutil.copytree(DESKTOP_FILES, env["XDG_DATA_HOME"], dirs_exist_ok=True)
        # GLib takes a desktop entry only when its Exec names a program on
        # the PATH, as the installed package's does.
        programs = os.path.join(self.folder, "bin")
        os.makedirs(programs)
        os.symlink(PROGRAM, os.path.join(programs, "zentario-ai"))
        env["PATH"] = programs + os.pathsep + env.get("PATH", "")
        return env

    def run_tool(self, *command, output=True):
        # A program the tool starts keeps what it inherits open: without
        # `output`, nothing is read that the program could hold.
        done = subprocess.run(command, env=self.env,
                              stdout=subprocess.PIPE if output else subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, text=True, timeout=HANG_GUARD_SECONDS)
        self.assertEqual(done.returncode, 0, done.stdout)
        return done.stdout

    def serve_application(self):
        with self.server.lock:
            self.server.pages.setdefault(APP + "/", page())
        return self.page(APP + "/")

    def launch(self):
        """A launcher opens the desktop entry by its id."""
        self.assertEqual(self.run_tool(DESKTOP_LAUNCHER, "--launch", APPLICATION_ID + ".desktop"),
                         "launched\n")

    def activate(self):
        self.run_tool("gdbus", "call", "--session", "--dest", APPLICATION_ID, "--object-path",
                      OBJECT_PATH, "--method", "org.freedesktop.Application.Activate",
                      "@a{sv} {}")

    def gio_launch(self):
        entry = os.path.join(self.env["XDG_DATA_HOME"], "applications", APPLICATION_ID + ".desktop")
        self.run_tool("gio", "launch", entry, output=False)

    def owner_process(self):
        """The process that owns the application identifier on the bus."""
        answer = self.run_tool("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                               "--object-path", "/org/freedesktop/DBus", "--method",
                               "org.freedesktop.DBus.GetConnectionUnixProcessID", APPLICATION_ID)
        return int(re.search(r"uint32 (\d+)", answer).group(1))

    @staticmethod
    def _end(pid):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass

    def assert_brought_forward(self, window, ask):
        desktop.minimize(window)
        wait_until(lambda: desktop.hidden(window), "the window to be minimised")
        ask()
        wait_until(lambda: not desktop.hidden(window), "the window to be restored")
        wait_until(lambda: desktop.active_window() == window, "the window to be active")
        self.assertEqual(desktop.program_windows(), [window])

    def test_the_desktop_starts_the_program_by_its_name_and_brings_it_forward(self):
        # Nothing runs: the bus starts the program through its service file.
        app = self.serve_application()
        self.launch()
        app.wait_loaded()
        window = desktop.only_window()
        self.addCleanup(self._end, self.owner_process())

        for ask in (self.launch, self.activate, self.gio_launch):
            self.assert_brought_forward(window, ask)
        self.assertEqual(desktop.web_processes(self.env["HOME"]), 1)

        # A click on the page's notification reaches it.
        self.assertIsNone(app.run(LISTEN_FOR_CLICKS))
        app.run("new Notification('After activation'); return null;")
        clicked, _ = self.next_notify()
        self.server_command(f"invoke {clicked} default")
        self.assertEqual(app.next_report()["actionId"], "tap")

    def test_activate_and_gio_launch_start_the_program_when_none_runs(self):
        for start in (self.activate, self.gio_launch):
            app = self.serve_application()
            start()
            app.wait_loaded()
            window = desktop.only_window()
            wait_until(lambda: desktop.active_window() == window, "the window to be active")
            owner = self.owner_process()
            self._end(owner)
            wait_until(lambda: not desktop.program_windows(), "the window to go")


if __name__ == "__main__":
    sys.exit(unittest.main())
