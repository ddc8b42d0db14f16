"""The program as a native Wayland client, on a headless sway."""

import unittest

import wayland
from harness import ProgramTestCase

TITLE = "ZENTARIO AI"


class WaylandWindowTest(ProgramTestCase):
    def test_the_window_opens_as_a_wayland_client(self):
        desktop = wayland.start_desktop(self, 1600, 1000)
        self.start_program().wait_loaded()
        window = desktop.only_window(TITLE)
        self.assertEqual(window["pid"], self.program.pid)


if __name__ == "__main__":
    unittest.main()
