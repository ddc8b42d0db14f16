"""One instance per user and profile, as a user meets it under a real window
manager: a second start brings the window forward; a start that cannot reach
the running one (stopped, or another program in its place on the session
bus) or finds its profile held says so in a dialog and ends with a failure
status, never with a second window on the profile."""

import os
import signal
import subprocess
import unittest

import desktop
from harness import APP, DESKTOP_LAUNCHER, wait_until

FOREIGN_APPLICATION = os.environ.get("ZENTARIO_E2E_FOREIGN_APPLICATION", "")
APPLICATION_ID = "ai.zentario.desktop.e2e"
TITLE = "ZENTARIO AI"


class InstanceTestCase(desktop.DesktopTestCase):
    def start_and_load(self, env=None):
        process = self.start_process(env)
        self.page(APP + "/").wait_loaded()
        return process, desktop.only_window()

    def start_logged(self, name, env=None):
        log = os.path.join(self.folder, name + ".log")
        return self.start_process(env, log=log), log

    @staticmethod
    def read(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def assert_refused(self, process, log, headline, words):
        """The start shows `headline` in a dialog until the user closes it,
        says the same on its log, and then ends with status 1."""
        dialog = wait_until(lambda: (desktop.windows_titled(headline) or [None])[0],
                            f'the dialog "{headline}"')
        text = wait_until(lambda: headline in self.read(log) and self.read(log), "the log line")
        for word in words:
            self.assertIn(word, text)
        self.assertIsNone(process.poll(), "the start waits for the user")
        desktop.press_return(dialog)
        self.assertEqual(self.wait_exit(process), 1)



class SecondStartTest(InstanceTestCase):
    def test_a_second_start_restores_the_window_and_makes_it_active(self):
        if not DESKTOP_LAUNCHER:
            self.skipTest("ZENTARIO_E2E_DESKTOP_LAUNCHER is not set")
        first, window = self.start_and_load()
        launcher = self.start_launcher()
        # With the launcher's startup id, and with none (the window manager
        # then goes by the program's own last input).
        for env in ({"DESKTOP_STARTUP_ID": self.token_from(launcher)}, {}):
            desktop.minimize(window)
            wait_until(lambda: desktop.hidden(window), "the window to be minimised")
            second = self.start_process(env)
            self.assertEqual(self.wait_exit(second), 0)
            wait_until(lambda: not desktop.hidden(window), "the window to be restored")
            wait_until(lambda: desktop.active_window() == window, "the window to be active")
            self.assertEqual(desktop.program_windows(), [window])
        self.assertIsNone(first.poll())

    def test_two_starts_at_once_open_one_window(self):
        starts = [self.start_process(), self.start_process()]
        self.page(APP + "/").wait_loaded()
        desktop.only_window()
        # One of them is the instance; the other handed over and ended.
        ended = wait_until(lambda: [p for p in starts if p.poll() is not None], "a start to end")
        self.assertEqual([p.returncode for p in ended], [0])
        self.assertEqual(len(desktop.program_windows()), 1)
        home = self.env["HOME"]
        wait_until(lambda: desktop.web_processes(home) == 1, "one engine web process")


class UnreachableInstanceTest(InstanceTestCase):
    def test_another_program_in_the_place_is_named_and_the_start_fails(self):
        if not FOREIGN_APPLICATION:
            self.skipTest("ZENTARIO_E2E_FOREIGN_APPLICATION is not set")
        foreign = subprocess.Popen([FOREIGN_APPLICATION, APPLICATION_ID], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True, env=self.env)
        self.addCleanup(self._stop, foreign)
        self.assertEqual(foreign.stdout.readline().strip(), "ready")

        start, log = self.start_logged("start")
        self.assert_refused(start, log, "ZENTARIO AI cannot start",
                            [f"Another program (process {foreign.pid})", APPLICATION_ID])
        self.assertEqual(desktop.program_windows(), [])
        self.assertIsNone(foreign.poll())

    def test_a_stopped_instance_is_reported_and_no_second_window_opens(self):
        first, window = self.start_and_load()
        home = self.env["HOME"]
        wait_until(lambda: desktop.web_processes(home) == 1, "the engine's web process")
        os.kill(first.pid, signal.SIGSTOP)
        self.addCleanup(self._continue, first)

        second, log = self.start_logged("second")
        self.assert_refused(second, log, "ZENTARIO AI is already running but does not respond",
                            [f"(process {first.pid})"])
        self.assertEqual(desktop.program_windows(), [window])
        self.assertEqual(desktop.web_processes(home), 1)

        # Going again, it answers the next start.
        os.kill(first.pid, signal.SIGCONT)
        third = self.start_process()
        self.assertEqual(self.wait_exit(third), 0)
        self.assertEqual(desktop.program_windows(), [window])

    @staticmethod
    def _continue(process):
        if process.poll() is None:
            os.kill(process.pid, signal.SIGCONT)


class ProfileLockTest(InstanceTestCase):
    def test_an_instance_outside_the_session_bus_keeps_its_profile(self):
        first, window = self.start_and_load(
            env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        profile = os.path.join(self.env["XDG_DATA_HOME"], APPLICATION_ID)

        second, log = self.start_logged("second")
        self.assert_refused(second, log, "ZENTARIO AI is already running",
                            [f"(process {first.pid})", profile])
        self.assertEqual(desktop.program_windows(), [window])
        self.assertIsNone(first.poll())

    def test_an_instance_that_was_killed_leaves_nothing_in_the_way(self):
        first, window = self.start_and_load()
        # Only the program: its engine processes end by themselves after it,
        # and none of them may keep the profile's lock.
        os.kill(first.pid, signal.SIGKILL)
        self.wait_exit(first)
        wait_until(lambda: not desktop.program_windows(), "the window to go")
        self.start_and_load()


if __name__ == "__main__":
    unittest.main()
