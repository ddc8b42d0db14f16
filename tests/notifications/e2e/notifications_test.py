"""The page's Notification API in the real program, to the test's own
notification server on a private session bus."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "e2e"))

from harness import APP, HANG_GUARD_SECONDS, ProgramTestCase, page  # noqa: E402

# Registers an "actionPerformed" listener whose messages go to window.report.
LISTEN = """
const internals = window.__ZENTARIO_INTERNALS__;
const id = internals.transformCallback((data) => window.report(data.message));
return internals.invoke('plugin:notification|register_listener',
                        {event: 'actionPerformed', handler: '__CHANNEL__:' + id});
"""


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
        self.assertIsNone(app.run(LISTEN))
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


if __name__ == "__main__":
    unittest.main()
