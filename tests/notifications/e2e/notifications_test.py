"""The page's Notification API in the real program, to the test's own
notification server on a private session bus."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "e2e"))

import desktop  # noqa: E402
from harness import (APP, DESKTOP_LAUNCHER, HANG_GUARD_SECONDS, LISTEN_FOR_CLICKS,  # noqa: E402
                     ProgramTestCase, page, wait_until)


class NotificationPageTest(ProgramTestCase):
    notification_server = True

    def test_page_notifications_reach_the_server_and_clicks_reach_listeners(self):
        self.serve(APP + "/", page())
        app = self.start_program()
        app.wait_loaded()

        self.assertEqual(app.run("""
            new Notification('Hi', {body: 'There', sound: 'Default'});
            return [Notification.permission, await Notification.requestPermission()];
        """), ["granted", "granted"])
        _, arguments = self.next_notify()
        self.assertTrue(arguments.startswith("('ZENTARIO AI', uint32 0, '', 'Hi', 'There', "
                                             "['default', ''], "), arguments)
        self.assertIn("'desktop-entry': <'ai.zentario.desktop.e2e'>", arguments)
        self.assertNotIn("sound", arguments)  # "Default": the server's own sound
        self.assertTrue(arguments.endswith(", -1)"), arguments)

        # No title: the product name, and silent.
        app.run("Notification(); return null;")
        _, arguments = self.next_notify()
        self.assertTrue(arguments.startswith("('ZENTARIO AI', uint32 0, '', 'ZENTARIO AI', '', "),
                        arguments)
        self.assertIn("'suppress-sound': <true>", arguments)

        # Wrong option types are refused by the service; nothing is shown.
        self.assertEqual(app.run("""
            return window.__ZENTARIO_INTERNALS__.invoke('plugin:notification|notify',
                {options: {title: 'x', silent: null}}).then(() => 'shown', (e) => String(e));
        """), "invalid args `options` for command `notify`: "
              "invalid type: null, expected a boolean at \"silent\"")

        # Watched: a click on the notification reports "tap", a dismissal nothing.
        self.assertIsNone(app.run(LISTEN_FOR_CLICKS))
        app.run("new Notification('Dismiss me'); return null;")
        dismissed, _ = self.next_notify()
        self.server_command(f"close {dismissed} 2")
        app.run("new Notification('Click me', {body: 'b'}); return null;")
        clicked, arguments = self.next_notify()
        self.server_command(f"invoke {clicked} default")
        event = app.next_report()
        self.assertEqual(event["actionId"], "tap")
        self.assertIsNone(event["inputValue"])
        self.assertEqual(event["notification"]["title"], "Click me")
        self.assertEqual(event["notification"]["body"], "b")
        self.assertEqual(len(event["notification"]), 23)


# A notification whose "Reply" button the server can press.
NOTIFY_WITH_BUTTON = """
const internals = window.__ZENTARIO_INTERNALS__;
await internals.invoke('plugin:notification|register_action_types',
                       {types: [{id: 'answer', actions: [{id: 'reply', title: 'Reply'}]}]});
await internals.invoke('plugin:notification|notify',
                       {options: {title: 'With a button', actionTypeId: 'answer'}});
return null;
"""


class NotificationClickTest(desktop.DesktopTestCase):
    """A click on a notification brings the window forward, under a real
    window manager, before the page hears of it."""

    notification_server = True

    def setUp(self):
        if not DESKTOP_LAUNCHER:
            self.skipTest("ZENTARIO_E2E_DESKTOP_LAUNCHER is not set")
        super().setUp()
        # Another program's window, and the tokens a notification server
        # would get from the desktop for the user's click.
        self.launcher = self.start_launcher("--window", "Another program")
        self.other = wait_until(lambda: (desktop.windows_titled("Another program") or [None])[0],
                                "the other program's window")

    def test_a_click_brings_the_window_forward_then_reaches_the_page(self):
        app = self.start_program()
        app.wait_loaded()
        window = desktop.only_window()
        self.assertIsNone(app.run(LISTEN_FOR_CLICKS))

        # Minimised; the click on the notification itself, with the token the
        # server got for it.
        app.run("new Notification('Minimised'); return null;")
        clicked, _ = self.next_notify()
        desktop.minimize(window)
        wait_until(lambda: desktop.hidden(window), "the window to be minimised")
        self.server_command(f"invoke {clicked} default {self.token_from(self.launcher)}")
        wait_until(lambda: not desktop.hidden(window), "the window to be restored")
        wait_until(lambda: desktop.active_window() == window, "the window to be active")
        self.assertEqual(app.next_report()["actionId"], "tap")

        # Behind another program's window; a button, without a token.
        app.run(NOTIFY_WITH_BUTTON)
        clicked, _ = self.next_notify()
        desktop.activate(self.other)
        wait_until(lambda: desktop.active_window() == self.other, "the other window to be active")
        self.server_command(f"invoke {clicked} reply")
        wait_until(lambda: desktop.active_window() == window, "the window to be active again")
        self.assertEqual(app.next_report()["actionId"], "reply")


if __name__ == "__main__":
    unittest.main()
