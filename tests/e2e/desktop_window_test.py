"""The program's one window on a real desktop: one instance per user, and a
window that opens where it was left."""

import os
import shutil
import stat
import unittest

import desktop
from harness import APP, ProgramTestCase, wait_until


SCREEN = (1920, 1080)  # the display's one monitor, without panels
APP_ID = "ai.zentario.desktop.e2e"  # the test build's application identifier


def profile_of(test):
    folder = os.path.join(test.env["XDG_DATA_HOME"], APP_ID)
    os.makedirs(folder, exist_ok=True)
    return folder


class WindowTestCase(desktop.DesktopTestCase):
    def start_and_load(self):
        app = self.start_program()
        app.wait_loaded()
        return self.program, desktop.only_window()

    def assert_centred(self, window):
        _, _, width, height = desktop.geometry(window)
        self.assertEqual(desktop.outer_corner(window),
                         ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2))

    def profile(self):
        return profile_of(self)

    def close_and_wait(self, program, window):
        desktop.close(window)
        self.assertEqual(self.wait_exit(program), 0)


class OneInstanceTest(WindowTestCase):
    def test_a_second_start_brings_the_window_forward_and_ends(self):
        first, window = self.start_and_load()
        home = self.env["HOME"]
        wait_until(lambda: desktop.web_processes(home) == 1, "the engine's web process")
        desktop.minimize(window)
        wait_until(lambda: desktop.hidden(window), "the window to be minimised")

        second = self.start_process()
        self.assertEqual(self.wait_exit(second), 0)
        wait_until(lambda: not desktop.hidden(window), "the window to be restored")
        self.assertEqual(desktop.program_windows(), [window])
        self.assertEqual(desktop.web_processes(home), 1)
        self.assertIsNone(first.poll())
        # The first instance's page is the one the user still has.
        self.assertEqual(self.page(APP + "/").run("return location.href;"), f"https://{APP}/")

        # Once the first has ended, a start is the instance again.
        self.close_and_wait(first, window)
        self.start_and_load()

    def test_without_a_session_bus_the_program_starts_alone(self):
        self.start_program(env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        self.page(APP + "/").wait_loaded()
        desktop.only_window()


class WindowPlacementTest(WindowTestCase):
    def test_size_position_and_maximised_state_come_back(self):
        program, window = self.start_and_load()
        self.assertEqual(desktop.geometry(window)[2:], (1280, 820))
        self.assert_centred(window)

        desktop.move_and_resize(window, 150, 120, 900, 700)
        wait_until(lambda: desktop.geometry(window)[2:] == (900, 700), "the new size")
        moved = desktop.geometry(window)
        self.close_and_wait(program, window)

        program, window = self.start_and_load()
        self.assertEqual(desktop.geometry(window), moved)
        self.assertFalse(desktop.maximized(window))

        desktop.toggle_maximized(window)
        wait_until(lambda: desktop.maximized(window), "the window to be maximised")
        self.close_and_wait(program, window)

        program, window = self.start_and_load()
        wait_until(lambda: desktop.maximized(window), "the window to open maximised")
        # Leaving the maximised state goes back to the bounds from before.
        desktop.toggle_maximized(window)
        wait_until(lambda: not desktop.maximized(window), "the window to be restored")
        wait_until(lambda: desktop.geometry(window) == moved, "the earlier bounds")
        self.close_and_wait(program, window)

    def test_a_position_on_no_monitor_is_ignored(self):
        with open(os.path.join(self.profile(), "window-placement"), "w") as f:
            f.write("x=5000\ny=4000\nwidth=900\nheight=700\nmaximized=false\n")
        _, window = self.start_and_load()
        self.assertEqual(desktop.geometry(window)[2:], (900, 700))
        self.assert_centred(window)


class IdentityTest(WindowTestCase):
    def test_the_window_class_is_the_application_identifier(self):
        # The desktop entry's StartupWMClass names the same.
        _, window = self.start_and_load()
        self.assertEqual(desktop.wm_class(window), (APP_ID, APP_ID))


class ScreenFitTest(ProgramTestCase):
    """A size from the profile, and the first start's, fit the screen the
    window opens on, never below the minimum (380 x 560). Without a window
    manager, so the X server shows what the program asked for: managers
    differ in whether they fit a window that asks for more (openbox does)."""

    def open_on(self, width, height, placement=None):
        desktop.start_display(self, width, height)
        if placement is not None:
            with open(os.path.join(profile_of(self), "window-placement"), "w") as f:
                f.write(placement)
        self.start_program().wait_loaded()
        return desktop.only_window()

    def test_a_huge_saved_size_opens_within_the_screen(self):
        window = self.open_on(1600, 1000, "x=0\ny=0\nwidth=7680\nheight=4320\nmaximized=false\n")
        wait_until(lambda: desktop.geometry(window) == (0, 0, 1600, 1000), "the fitted window")

    def test_the_first_start_fits_a_small_screen_down_to_the_minimum(self):
        window = self.open_on(800, 500)
        wait_until(lambda: desktop.geometry(window) == (0, 0, 800, 560), "the fitted window")


def make_pipe(path):
    os.mkfifo(path, 0o600)


def make_folder(path):
    os.mkdir(path)


def make_zero_device(path):
    """A device like /dev/zero, which never ends (root only; a pipe else)."""
    if os.geteuid() == 0:
        os.mknod(path, stat.S_IFCHR | 0o600, os.makedev(1, 5))
    else:
        make_pipe(path)


class ProfileFilesTest(WindowTestCase):
    """Start-up never waits on what is in the profile: anything at the place
    of one of the program's files but a regular file is said once on
    standard error and taken as absent."""

    def test_pipes_devices_and_folders_in_the_profile_are_taken_as_absent(self):
        for files in ({"window-placement": make_pipe, "permissions.json": make_zero_device},
                      {"window-placement": make_folder, "permissions.json": make_pipe}):
            profile = self.profile()
            for name, make in files.items():
                path = os.path.join(profile, name)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                elif os.path.lexists(path):
                    os.remove(path)
                make(path)
            log_path = os.path.join(self.folder, "stderr.txt")
            program = self.start_process(log=log_path)
            self.page(APP + "/").wait_loaded()
            window = desktop.only_window()
            # No placement was read: the first start's size, centred.
            self.assertEqual(desktop.geometry(window)[2:], (1280, 820))
            self.assert_centred(window)
            self.close_and_wait(program, window)
            with open(log_path) as f:
                log = f.read()
            for name in files:
                said = f"{os.path.join(profile, name)}: not a regular file; taken as absent"
                self.assertEqual(log.count(said), 1, log)


if __name__ == "__main__":
    unittest.main()
