"""The window comes forward on Wayland when the user asks for it elsewhere:
a second start that got only XDG_ACTIVATION_TOKEN from its launcher, and a
click on one of the program's notifications whose server sent a token. The
token comes from sway for another program's window, which has the focus
until the program takes it."""

import unittest

import sway
from sway import TITLE

from harness import (APP, DESKTOP_LAUNCHER, LISTEN_FOR_CLICKS, NOTIFICATION_SERVER,  # noqa: E402
                     ProgramTestCase, wait_until)


class WaylandActivationCase(ProgramTestCase):
    def setUp(self):
        if not DESKTOP_LAUNCHER:
            self.skipTest("ZENTARIO_E2E_DESKTOP_LAUNCHER is not set")
        super().setUp()
        self.desktop = sway.start_desktop(self)

    def start_and_show(self):
        app = self.start_program()
        app.wait_loaded()
        wait_until(lambda: TITLE in self.desktop.titles(), "the program's window")
        return app

    def other_program(self, title="Another program"):
        """Another program's window, which takes the focus, and through which
        the test gets activation tokens from sway (token_from)."""
        other = self.start_launcher("--window", title)
        wait_until(lambda: self.desktop.focused() == title,
                   "the other program to have the focus")
        return other


class SecondStartTest(WaylandActivationCase):
    def test_a_second_start_with_only_an_activation_token_brings_the_window_forward(self):
        first_app = self.start_and_show()
        other = self.other_program()

        self.env.pop("DESKTOP_STARTUP_ID", None)
        second = self.start_process({"XDG_ACTIVATION_TOKEN": self.token_from(other)})
        self.assertEqual(self.wait_exit(second), 0)
        wait_until(lambda: self.desktop.focused() == TITLE,
                   "the program's window to have the focus")
        self.assertEqual(self.desktop.titles().count(TITLE), 1)
        self.assertEqual(first_app.run("return location.href;"), f"https://{APP}/")


class NotificationClickTest(WaylandActivationCase):
    notification_server = True

    def setUp(self):
        if not NOTIFICATION_SERVER:
            self.skipTest("ZENTARIO_E2E_NOTIFICATION_SERVER is not set")
        super().setUp()

    def test_a_click_with_the_servers_token_brings_the_window_forward(self):
        app = self.start_and_show()
        self.assertIsNone(app.run(LISTEN_FOR_CLICKS))
        app.run("new Notification('On Wayland'); return null;")
        clicked, _ = self.next_notify()
        other = self.other_program()

        self.server_command(f"invoke {clicked} default {self.token_from(other)}")
        wait_until(lambda: self.desktop.focused() == TITLE,
                   "the program's window to have the focus")
        self.assertEqual(app.next_report()["actionId"], "tap")


if __name__ == "__main__":
    unittest.main()
