"""A headless Wayland desktop for an end-to-end test: sway with one output of
a chosen size, new windows floating (as on GNOME or KDE) and borderless, no
Xwayland, and a window that activates itself with a valid xdg-activation
token gets the focus.

sway refuses to run as root. When the tests run as root, the compositor alone
runs as the unprivileged user "nobody", in a runtime folder of its own handed
to that user; the session bus, the notification server, the launcher and the
program stay the test's own and reach the compositor through the absolute
paths of its sockets, which root may open. Run as anyone else, the
compositor runs as that user.

    desktop = sway.start_desktop(self, 1600, 1000)  # self: a ProgramTestCase
    self.start_program()           # now a Wayland client of that desktop
    window = desktop.only_window(TITLE)
    window["rect"], desktop.focused(), desktop.swaymsg("[pid=...]", "kill")
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

# The end-to-end harness and the X desktop's helpers sit one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from harness import wait_until  # noqa: E402

TITLE = "ZENTARIO AI"
APP_ID = "ai.zentario.desktop.e2e"  # the test build's application identifier
UNPRIVILEGED = 65534  # nobody: on every system, and nothing to add or remove


def tools_missing():
    tools = ["sway", "swaymsg"] + (["setpriv"] if os.geteuid() == 0 else [])
    return [tool for tool in tools if shutil.which(tool) is None]


class WaylandDesktop:
    """A running sway; stopped by the test's cleanup."""

    def __init__(self, test, width, height, scale=1):
        self.folder = tempfile.mkdtemp(prefix="zentario-wayland-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        as_user = []
        if os.geteuid() == 0:
            os.chown(self.folder, UNPRIVILEGED, UNPRIVILEGED)
            as_user = ["setpriv", f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}",
                       "--clear-groups"]
        os.chmod(self.folder, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {width}x{height} scale {scale}\n"
                    "xwayland disable\n"
                    # Without borders a window's rect is its content, and
                    # "resize set" sizes the content.
                    "default_border none\n"
                    "default_floating_border none\n"
                    'for_window [app_id=".*"] floating enable\n'
                    "focus_on_window_activation focus\n")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder,
            "XDG_RUNTIME_DIR": self.folder,
            "WLR_BACKENDS": "headless",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman",
        }
        self.log = os.path.join(self.folder, "sway.log")
        with open(self.log, "w") as log:
            self.sway = subprocess.Popen(as_user + ["sway", "-c", config], env=env,
                                         stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT)
        test.addCleanup(test._stop, self.sway)
        # sway 1.7 cannot be told its sockets' names: it takes the first free
        # wayland-N in its runtime folder, and names the other by its pid.
        self.socket = wait_until(lambda: self._find("wayland-", ".lock"), "sway's socket")
        self.ipc = wait_until(lambda: self._find("sway-ipc.", ""), "sway's control socket")
        wait_until(lambda: self._outputs_ready(), "sway's output")

    def _find(self, prefix, not_suffix):
        if self.sway.poll() is not None:
            with open(self.log) as f:
                raise AssertionError("sway ended: " + f.read()[-2000:])
        for name in sorted(os.listdir(self.folder)):
            if name.startswith(prefix) and not (not_suffix and name.endswith(not_suffix)):
                return os.path.join(self.folder, name)
        return None

    def _outputs_ready(self):
        answer = subprocess.run(["swaymsg", "-s", self.ipc, "-r", "-t", "get_outputs"],
                                capture_output=True, text=True, check=False)
        return answer.returncode == 0 and bool(json.loads(answer.stdout or "[]"))

    def swaymsg(self, *arguments):
        """Runs a sway command (or `-t <type>` query); returns its JSON answer."""
        answer = subprocess.run(["swaymsg", "-s", self.ipc, "-r", *arguments],
                                capture_output=True, text=True, check=False)
        if answer.returncode != 0:
            raise AssertionError(f"swaymsg {' '.join(arguments)}: {answer.stdout}{answer.stderr}")
        return json.loads(answer.stdout or "null")

    def windows(self):
        """Every client's window: the tree's nodes with a pid (name, app_id,
        rect, window_rect, focused, pid, ...)."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.swaymsg("-t", "get_tree"))
        return found

    def titles(self):
        return [window.get("name") for window in self.windows()]

    def focused(self):
        """The title of the window with the focus, or None."""
        return next((w.get("name") for w in self.windows() if w.get("focused")), None)

    def only_window(self, title=None):
        """The one client window (with that title), once it is there."""
        def single():
            windows = [w for w in self.windows() if title is None or w.get("name") == title]
            return windows[0] if len(windows) == 1 else None
        return wait_until(single, "one Wayland window")

    def output(self):
        """The output as sway describes it (rect: its logical size)."""
        return self.swaymsg("-t", "get_outputs")[0]


_CLIENT_ENV = ("WAYLAND_DISPLAY", "GDK_BACKEND", "SWAYSOCK")


def start_desktop(test, width=1600, height=1000, scale=1):
    """Starts sway for `test` (a harness.ProgramTestCase) and makes the
    programs it starts from now on clients of that desktop and of no X
    display. Skips the test when sway or its helpers are missing."""
    missing = tools_missing()
    if missing:
        test.skipTest("missing: " + ", ".join(missing))
    desktop = WaylandDesktop(test, width, height, scale)
    test.env.pop("DISPLAY", None)
    test.env.update(WAYLAND_DISPLAY=desktop.socket, GDK_BACKEND="wayland",
                    SWAYSOCK=desktop.ipc)
    return desktop


def leave_desktop(test):
    """Programs the test starts from now on are Wayland clients no more."""
    for name in _CLIENT_ENV:
        test.env.pop(name, None)
