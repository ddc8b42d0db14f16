"""The program as a native Wayland client, on a headless sway: known by the
application identifier, and placed as a Wayland window can be (the
compositor chooses where it goes; only its size and state are kept)."""

import os
import shutil
import unittest

import sway
from sway import APP_ID, TITLE

import desktop  # noqa: E402  (sway puts the end-to-end helpers on the path)
from harness import ProgramTestCase, wait_until  # noqa: E402


class WaylandWindowTest(ProgramTestCase):
    def open_window(self, width=1600, height=1000, placement=None):
        self.desktop = sway.start_desktop(self, width, height)
        if placement is not None:
            with open(self.placement_file(), "w") as f:
                f.write(placement)
        self.start_program().wait_loaded()
        return self.desktop.only_window(TITLE)

    def placement_file(self):
        profile = os.path.join(self.env["XDG_DATA_HOME"], APP_ID)
        os.makedirs(profile, exist_ok=True)
        return os.path.join(profile, "window-placement")

    def inner_size(self):
        rect = self.desktop.only_window(TITLE)["window_rect"]
        return rect["width"], rect["height"]

    def test_the_window_is_known_by_the_application_identifier(self):
        window = self.open_window()
        self.assertEqual(window["pid"], self.program.pid)
        # Docks and shells look up <app_id>.desktop, the installed entry.
        self.assertEqual(window["app_id"], APP_ID)

    def test_the_first_start_fits_a_small_output_down_to_the_minimum(self):
        self.open_window(800, 500)
        wait_until(lambda: self.inner_size() == (800, 560), "the fitted window")

    def test_only_size_and_state_are_kept_and_x11_then_centres_the_window(self):
        # A huge size saved elsewhere fits the output.
        self.open_window(placement="x=0\ny=0\nwidth=7680\nheight=4320\nmaximized=false\n")
        wait_until(lambda: self.inner_size() == (1600, 1000), "the fitted window")
        criteria = f"[pid={self.program.pid}]"
        self.desktop.swaymsg(criteria, "resize", "set", "900", "700")
        wait_until(lambda: self.inner_size() == (900, 700), "the new size")
        self.desktop.swaymsg(criteria, "kill")  # the compositor asks the window to close
        self.assertEqual(self.wait_exit(self.program), 0)
        # Wayland told the program nothing of where the window was.
        with open(self.placement_file()) as f:
            self.assertEqual(f.read(), "width=900\nheight=700\nmaximized=false\n")

        # The same profile on X11: centred, not in the top-left corner.
        missing = desktop.tools_missing() + [t for t in ["Xvfb"] if not shutil.which(t)]
        if missing:
            self.skipTest("missing for the X11 half: " + ", ".join(missing))
        sway.leave_desktop(self)
        desktop.start_display(self, 1920, 1080)
        desktop.start_window_manager(self)
        self.start_program().wait_loaded()
        window = desktop.only_window()
        self.assertEqual(desktop.geometry(window)[2:], (900, 700))
        self.assertEqual(desktop.outer_corner(window), ((1920 - 900) // 2, (1080 - 700) // 2))


if __name__ == "__main__":
    unittest.main()
