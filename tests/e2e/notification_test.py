"""A page's Notification reaches the desktop's notification server."""

import unittest

from harness import NOTIFICATION_SERVER, ProgramTestCase


class NotificationTest(ProgramTestCase):
    notification_server = True

    def setUp(self):
        if not NOTIFICATION_SERVER:
            self.skipTest("ZENTARIO_E2E_NOTIFICATION_SERVER is not set")
        super().setUp()

    def test_page_notification_arrives_with_its_texts(self):
        app = self.start_program()
        app.wait_loaded()
        self.assertEqual(app.run("return Notification.permission;"), "granted")
        app.run("new Notification('Hi', {body: 'There'}); return null;")
        line = self.notifications.stdout.readline().strip()
        # "notify <id> (<app name>, <replaces id>, <icon>, <summary>, <body>, ...)"
        self.assertTrue(line.startswith("notify "), line)
        self.assertIn("'ZENTARIO AI'", line)
        self.assertIn("'Hi', 'There'", line)
        self.assertIn("'desktop-entry': <'ai.zentario.desktop.e2e'>", line)


if __name__ == "__main__":
    unittest.main()
