"""A headless Wayland desktop for a test: sway with one output of a chosen
size, new windows floating (as on GNOME or KDE) and borderless, no Xwayland.

sway refuses to run as root, so when the tests run as root the compositor
runs as a user made for the test (removed again afterwards); the program
and the test stay who they are and reach the compositor through the
absolute path of its socket, which root may open. Run as anyone else, the
compositor runs as that user.

    desktop = wayland.start_desktop(self, 1600, 1000)  # self: a ProgramTestCase
    self.start_program()           # now a Wayland client of that desktop
    window = desktop.only_window(app_id)
    window["rect"], desktop.swaymsg("[app_id=...] resize set 900 700")
"""

import json
import os
import secrets
import shutil
import subprocess
import tempfile
import time

from harness import HANG_GUARD_SECONDS, wait_until

TOOLS = ("sway", "swaymsg", "setpriv", "useradd", "userdel")


def tools_missing():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def _make_user():
    """A system user without a home or shell of its own; (name, uid, gid)."""
    name = "zentario-wl-" + secrets.token_hex(4)
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while True:
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--user-group",
                               "--shell", "/usr/sbin/nologin", name],
                              capture_output=True, text=True, check=False)
        if made.returncode == 0:
            break
        # Another test (or another engineer's run) holds the user database.
        if "lock" not in made.stderr or time.monotonic() > deadline:
            raise AssertionError("useradd failed: " + made.stderr.strip())
        time.sleep(0.2)
    ids = subprocess.run(["id", "-u", name], capture_output=True, text=True, check=True)
    group = subprocess.run(["id", "-g", name], capture_output=True, text=True, check=True)
    return name, int(ids.stdout), int(group.stdout)


def _remove_user(name):
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while subprocess.run(["userdel", name], capture_output=True,
                         check=False).returncode not in (0, 6):  # 6: no such user
        if time.monotonic() > deadline:
            return
        time.sleep(0.2)


class WaylandDesktop:
    """A running sway; stopped (and its user removed) by the test's cleanup."""

    def __init__(self, test, width, height, scale=1):
        self.folder = tempfile.mkdtemp(prefix="zentario-wayland-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        as_user = []
        if os.geteuid() == 0:
            name, uid, gid = _make_user()
            test.addCleanup(_remove_user, name)
            os.chown(self.folder, uid, gid)
            as_user = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups"]
        os.chmod(self.folder, 0o700)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {width}x{height} scale {scale}\n"
                    "xwayland disable\n"
                    # Without borders a window's rect is its content, and
                    # "resize set" sizes the content.
                    "default_border none\n"
                    "default_floating_border none\n"
                    'for_window [app_id=".*"] floating enable\n')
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
        test.addCleanup(self._stop)
        self.socket = wait_until(lambda: self._find("wayland-", ".lock"), "sway's socket")
        self.ipc = wait_until(lambda: self._find("sway-ipc.", ""), "sway's IPC socket")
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

    def _stop(self):
        if self.sway.poll() is None:
            self.sway.terminate()
            try:
                self.sway.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.sway.kill()
                self.sway.wait()

    @property
    def client_env(self):
        """What a program needs in its environment to be a client of this
        desktop (and of no X display)."""
        return {"WAYLAND_DISPLAY": self.socket, "GDK_BACKEND": "wayland"}

    @staticmethod
    def client_env_names():
        """The variables client_env sets, to drop for a later X11 start."""
        return ("WAYLAND_DISPLAY", "GDK_BACKEND")

    def swaymsg(self, *arguments):
        """Runs a sway command (or `-t <type>` query); returns its JSON answer."""
        answer = subprocess.run(["swaymsg", "-s", self.ipc, "-r", *arguments],
                                capture_output=True, text=True, check=False)
        if answer.returncode != 0:
            raise AssertionError(f"swaymsg {' '.join(arguments)}: {answer.stdout}{answer.stderr}")
        return json.loads(answer.stdout or "null")

    def windows(self):
        """Every client window: the tree's nodes that have an app_id (name,
        app_id, rect, focused, pid, ...)."""
        found = []

        def walk(node):
            if node.get("app_id") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.swaymsg("-t", "get_tree"))
        return found

    def only_window(self, title=None):
        """The one client window (with that title), once it is there."""
        def single():
            windows = [w for w in self.windows() if title is None or w.get("name") == title]
            return windows[0] if len(windows) == 1 else None
        return wait_until(single, "one Wayland window")

    def output(self):
        """The output as sway describes it (rect: its logical size)."""
        return self.swaymsg("-t", "get_outputs")[0]


def start_desktop(test, width=1600, height=1000, scale=1):
    """Starts sway for `test` (a harness.ProgramTestCase) and makes the test's
    programs its clients: test.env loses DISPLAY and gains the desktop's
    socket. Skips the test when sway or its helpers are missing."""
    missing = tools_missing()
    if missing:
        test.skipTest("missing: " + ", ".join(missing))
    desktop = WaylandDesktop(test, width, height, scale)
    test.env.pop("DISPLAY", None)
    test.env.update(desktop.client_env)
    return desktop
