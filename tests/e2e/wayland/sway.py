"""A headless Wayland desktop for the program: sway without real outputs or
input devices, its windows floating as on GNOME or KDE, and focusing a window
whose activation (xdg-activation) carries a valid token. sway refuses to run
as root, so when the tests run as root the compositor, the session bus, the
notification server and the program run as the unprivileged user "nobody",
in the test's folder, which is handed to that user."""

import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

from harness import ProgramTestCase, wait_until  # noqa: E402

CONFIG = """output HEADLESS-1 resolution 1600x1000
xwayland disable
for_window [app_id=".*"] floating enable
focus_on_window_activation focus
"""
UNPRIVILEGED = 65534  # nobody
TITLE = "ZENTARIO AI"


def tools_missing():
    tools = ["sway", "swaymsg"] + (["setpriv"] if os.geteuid() == 0 else [])
    return [tool for tool in tools if shutil.which(tool) is None]


class WaylandTestCase(ProgramTestCase):
    """The program's session on a headless sway of its own."""

    def setUp(self):
        missing = tools_missing()
        if missing:
            self.skipTest("missing: " + ", ".join(missing))
        if os.geteuid() == 0:
            self.session_command_prefix = ("setpriv", f"--reuid={UNPRIVILEGED}",
                                           f"--regid={UNPRIVILEGED}", "--clear-groups")
        super().setUp()

    def _environment(self):
        env = super()._environment()
        env.pop("DISPLAY", None)
        env.pop("XAUTHORITY", None)
        env["GDK_BACKEND"] = "wayland"
        if os.geteuid() == 0:
            for root, folders, files in os.walk(self.folder):
                for name in [root] + [os.path.join(root, n) for n in folders + files]:
                    os.chown(name, UNPRIVILEGED, UNPRIVILEGED)
        self._start_sway(env)
        return env

    def _start_sway(self, env):
        config = os.path.join(self.folder, "sway.conf")
        with open(config, "w") as f:
            f.write(CONFIG)
        runtime = env["XDG_RUNTIME_DIR"]
        sway = subprocess.Popen(
            [*self.session_command_prefix, "sway", "-c", config],
            env=dict(env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                     WLR_RENDERER="pixman"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self._stop, sway)
        # sway 1.7 cannot be told its socket's name: it takes the first free
        # wayland-N in the runtime folder, which is the test's own.
        socket = wait_until(lambda: next((n for n in sorted(os.listdir(runtime))
                                          if n.startswith("wayland-") and "." not in n), None),
                            "sway's socket")
        ipc = wait_until(lambda: next((n for n in os.listdir(runtime)
                                       if n.startswith("sway-ipc.")), None),
                         "sway's control socket")
        env["WAYLAND_DISPLAY"] = socket
        env["SWAYSOCK"] = os.path.join(runtime, ipc)

    # -- what sway shows -----------------------------------------------------
    def windows(self):
        """{title: focused} for every window sway manages."""
        tree = subprocess.run([*self.session_command_prefix, "swaymsg", "-t", "get_tree"],
                              env=self.env, capture_output=True, text=True, check=True).stdout
        found = {}

        def walk(node):
            if node.get("pid"):
                found[node.get("name")] = node.get("focused", False)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(tree))
        return found

    def focused(self):
        return next((title for title, focused in self.windows().items() if focused), None)

    def other_program(self, title="Another program"):
        """Another program's window, which takes the focus, and through which
        the test gets activation tokens from sway (token_from)."""
        other = self.start_launcher("--window", title)
        wait_until(lambda: self.focused() == title, "the other program to have the focus")
        return other
