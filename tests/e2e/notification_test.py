"""A page's Notification reaches the desktop's notification server."""

import unittest

from harness import NOTIFICATION_SERVER, ProgramTestCase


class NotificationCase(ProgramTestCase):
    notification_server = True

    def setUp(self):
        if not NOTIFICATION_SERVER:
            self.skipTest("ZENTARIO_E2E_NOTIFICATION_SERVER is not set")
        super().setUp()

    def next_notify(self):
        """The server's next "notify <id> (<app name>, <replaces id>, <icon>,
        <summary>, <body>, ...)" line."""
        for line in iter(self.notifications.stdout.readline, ""):
            if line.startswith("notify "):
                return line.strip()
        raise AssertionError("the notification server stopped")


class NotificationTest(NotificationCase):
    def test_page_notification_arrives_with_its_texts(self):
        app = self.start_program()
        app.wait_loaded()
        self.assertEqual(app.run("return Notification.permission;"), "granted")
        app.run("new Notification('Hi', {body: 'There'}); return null;")
        line = self.next_notify()
        self.assertIn("'ZENTARIO AI'", line)
        self.assertIn("'Hi', 'There'", line)
        self.assertIn("'desktop-entry': <'ai.zentario.desktop.e2e'>", line)


class HungNotificationServerTest(NotificationCase):
    # Takes every Notify and never answers it.
    notification_server_options = ("--hang",)

    def test_the_page_keeps_answering_while_the_server_hangs(self):
        app = self.start_program()
        app.wait_loaded()
        # Far more notifications than the bridge has workers; then a notify
        # whose answer the page waits for, a command that runs on a worker
        # and one that does not.
        self.assertEqual(app.run("""
            for (let i = 0; i < 12; ++i) new Notification('hung ' + i);
            const internals = window.__ZENTARIO_INTERNALS__;
            return [
              await internals.invoke('plugin:notification|notify', {options: {title: 'hung 12'}}),
              await Notification.requestPermission(),
              await internals.invoke('plugin:app|name'),
            ];
        """), [None, "granted", "ZENTARIO AI"])
        # All reached the server, in the page's order.
        for i in range(13):
            self.assertIn(f"'hung {i}', ''", self.next_notify())
        self.assertEqual(app.run("return (await Notification.requestPermission());"), "granted")


if __name__ == "__main__":
    unittest.main()
