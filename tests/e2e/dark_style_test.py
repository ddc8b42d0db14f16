"""The desktop's dark style: the page (`prefers-color-scheme`), the built-in
page and the window shell's `theme` follow the freedesktop settings portal,
and GNOME's own setting where there is no portal, at once when it changes."""

import os
import re
import shutil
import subprocess
import unittest

import desktop
from harness import ProgramTestCase, wait_until
from recovery_test import RecoveryTestCase

FAKE_PORTAL = os.environ.get("ZENTARIO_E2E_FAKE_PORTAL", "")

# [the page's prefers-color-scheme is dark, the window shell's theme]
STYLE = """
const theme = await window.__ZENTARIO_INTERNALS__.invoke('plugin:window|theme', {});
return [matchMedia('(prefers-color-scheme: dark)').matches, theme];
"""
DARK = [True, "dark"]
LIGHT = [False, "light"]


def gnome_schema_installed(env):
    keys = subprocess.run(["gsettings", "list-keys", "org.gnome.desktop.interface"], env=env,
                          capture_output=True, text=True, check=False).stdout.split()
    return "color-scheme" in keys


class PortalMixin:
    def start_portal(self, *options):
        if not FAKE_PORTAL:
            self.skipTest("ZENTARIO_E2E_FAKE_PORTAL is not set")
        self.portal = subprocess.Popen([FAKE_PORTAL, *options], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True, env=self.env)
        self.addCleanup(self._stop, self.portal)
        self.assertEqual(self.portal.stdout.readline().strip(), "ready")

    def set_portal(self, value):
        self.portal.stdin.write(f"set {value}\n")
        self.portal.stdin.flush()
        for line in iter(self.portal.stdout.readline, ""):
            if line.strip() == "done":
                return
        raise AssertionError("the portal stopped")

    def use_gnome_setting(self, value):
        """GNOME's setting in a keyfile of the test's own home."""
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        if shutil.which("gsettings") is None or not gnome_schema_installed(self.env):
            self.skipTest("GNOME's org.gnome.desktop.interface color-scheme is not installed")
        self.set_gnome(value)

    def set_gnome(self, value):
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "color-scheme", value],
                       env=self.env, check=True)


class DarkStyleTest(PortalMixin, ProgramTestCase):
    def follow(self, app, expected, what):
        wait_until(lambda: app.run(STYLE) == expected, what)

    def test_the_page_and_the_theme_follow_the_portal_as_it_changes(self):
        self.start_portal("--color-scheme", "1")
        app = self.start_program()
        app.wait_loaded()
        self.follow(app, DARK, "the dark style")
        self.set_portal(2)
        self.follow(app, LIGHT, "the light style")
        self.set_portal(1)
        self.follow(app, DARK, "the dark style again")
        self.set_portal(0)  # no preference: the user's GTK setting, light here
        self.follow(app, LIGHT, "no preference")

    def test_a_portal_with_read_only_is_read_too(self):
        self.start_portal("--read-only", "--color-scheme", "1")
        app = self.start_program()
        app.wait_loaded()
        self.follow(app, DARK, "the dark style")
        self.set_portal(2)
        self.follow(app, LIGHT, "the light style")

    def test_without_a_portal_gnomes_setting_counts_and_is_followed(self):
        self.use_gnome_setting("prefer-dark")
        app = self.start_program()
        app.wait_loaded()
        self.follow(app, DARK, "GNOME's dark style")
        self.set_gnome("default")
        self.follow(app, LIGHT, "GNOME's default")

    def test_a_portal_without_the_setting_leaves_gnomes_in_force(self):
        self.use_gnome_setting("prefer-dark")
        self.start_portal("--no-appearance")
        app = self.start_program()
        app.wait_loaded()
        wait_until(lambda: "read ReadOne" in self.portal.stdout.readline(), "the portal read")
        self.follow(app, DARK, "GNOME's dark style")

    def test_without_gnomes_schema_the_program_runs_light(self):
        # The system's data files, and every settings schema but GNOME's
        # desktop interface (the engine's network process needs the others).
        share = os.path.join(self.folder, "share")
        schemas = os.path.join(share, "glib-2.0", "schemas")
        os.makedirs(schemas)
        for entry in os.listdir("/usr/share"):
            if entry != "glib-2.0":
                os.symlink(os.path.join("/usr/share", entry), os.path.join(share, entry))
        system_schemas = "/usr/share/glib-2.0/schemas"
        for entry in os.listdir(system_schemas):
            if entry.endswith(".xml") and entry != "org.gnome.desktop.interface.gschema.xml":
                os.symlink(os.path.join(system_schemas, entry), os.path.join(schemas, entry))
        subprocess.run(["glib-compile-schemas", schemas], check=True, capture_output=True)
        self.env["XDG_DATA_DIRS"] = share
        self.assertFalse(gnome_schema_installed(self.env))
        app = self.start_program()
        app.wait_loaded()
        self.assertEqual(app.run(STYLE), LIGHT)
        self.assertIsNone(self.program.poll())


def window_pixel(window, x, y):
    """(r, g, b) of the window's pixel at (x, y)."""
    text = subprocess.run(["import", "-window", window, "-crop", f"1x1+{x}+{y}", "txt:-"],
                          capture_output=True, text=True, check=False).stdout
    found = re.search(r"srgb\((\d+),(\d+),(\d+)", text)
    return tuple(int(n) for n in found.groups()) if found else None


def dark_pixel(window):
    pixel = window_pixel(window, 8, 8)
    return pixel is not None and sum(pixel) < 3 * 96


def light_pixel(window):
    pixel = window_pixel(window, 8, 8)
    return pixel is not None and sum(pixel) > 3 * 160


class BuiltInPageTest(PortalMixin, RecoveryTestCase):
    def test_the_built_in_page_follows_the_dark_style(self):
        if shutil.which("import") is None or desktop.tools_missing():
            self.skipTest("ImageMagick's import or the X tools are missing")
        self.start_portal("--color-scheme", "1")
        self.server.close()
        self.start_program_watching()
        self.wait_line("showing the built-in page")
        window = desktop.only_window()
        wait_until(lambda: dark_pixel(window), "the built-in page in the dark style")
        self.set_portal(2)
        wait_until(lambda: light_pixel(window), "the built-in page in the light style")


if __name__ == "__main__":
    unittest.main()
