"""The X desktop around the program: a real window manager, and the program's
windows and engine processes as the user and the system see them."""

import os
import re
import select
import shutil
import subprocess
import time

from harness import HANG_GUARD_SECONDS, ProgramTestCase, wait_until

TITLE = "ZENTARIO AI"
TOOLS = ("openbox", "xdotool", "xprop", "xwininfo")


def tools_missing():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def _run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False)


def _manager_running():
    root = _run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout
    found = re.search(r"window id # (0x[0-9a-f]+)", root)
    # A manager that went away leaves its old window's id behind.
    return bool(found) and "Openbox" in _run("xprop", "-id", found.group(1),
                                              "_NET_WM_NAME").stdout


def start_display(test, width, height):
    """Runs an X server of the test's own with one screen of that size, for
    the rest of the test: the test's programs and the helpers here use it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    test.addCleanup(test._stop, server)
    number = b""
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    with os.fdopen(read_end, "rb", buffering=0) as announced:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([announced], [], [], left)[0]:
                raise AssertionError("gave up waiting for Xvfb")
            chunk = announced.read(16)
            if not chunk:
                raise AssertionError("Xvfb ended before it had a display")
            number += chunk
    previous = os.environ.get("DISPLAY")

    def restore():
        if previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = previous
    test.addCleanup(restore)
    os.environ["DISPLAY"] = test.env["DISPLAY"] = ":" + number.decode().strip()


def start_window_manager(test):
    """Runs openbox on the display for the rest of the test."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=test.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(test._stop, manager)
    wait_until(_manager_running, "the window manager")


def program_windows():
    """The program's visible top-level windows, by title."""
    found = _run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$").stdout
    return found.split()


def windows_titled(title):
    """The visible top-level windows titled exactly `title`."""
    found = _run("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$").stdout
    return found.split()


def active_window():
    """The window the manager says is active (_NET_ACTIVE_WINDOW), as
    xdotool names windows; None when there is none."""
    root = _run("xprop", "-root", "_NET_ACTIVE_WINDOW").stdout
    found = re.search(r"window id # (0x[0-9a-f]+)", root)
    return str(int(found.group(1), 16)) if found and int(found.group(1), 16) else None


def activate(window):
    """Asks the manager to make `window` the active one."""
    _run("xdotool", "windowactivate", "--sync", window)


def press_return(window):
    """Activates `window` and presses Return in it, as the user would."""
    _run("xdotool", "windowactivate", "--sync", window)
    _run("xdotool", "key", "--clearmodifiers", "Return")


def only_window():
    def single():
        windows = program_windows()
        return windows[0] if len(windows) == 1 else None
    return wait_until(single, "one program window")


def geometry(window):
    """(x, y, width, height) of the window's inner area on the screen."""
    info = _run("xwininfo", "-id", window).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def outer_corner(window):
    """Where the window's frame begins: its inner corner less the frame's
    left and top extents."""
    extents = _run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout
    left, _, top, _ = (int(n) for n in re.findall(r"\d+", extents.split("=", 1)[1]))
    x, y, _, _ = geometry(window)
    return x - left, y - top


def wm_class(window):
    """The two parts of the window's WM_CLASS (instance, class)."""
    found = _run("xprop", "-id", window, "WM_CLASS").stdout
    return tuple(re.findall(r'"([^"]*)"', found))


def wm_state(window):
    return _run("xprop", "-id", window, "_NET_WM_STATE").stdout


def maximized(window):
    state = wm_state(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def hidden(window):
    return "_NET_WM_STATE_HIDDEN" in wm_state(window)


def move_and_resize(window, x, y, width, height):
    _run("xdotool", "windowsize", "--sync", window, str(width), str(height))
    _run("xdotool", "windowmove", "--sync", window, str(x), str(y))


def toggle_maximized(window):
    """A double click on the title bar, as the user would."""
    x, y, width, _ = geometry(window)
    _run("xdotool", "mousemove", str(x + width // 2), str(y - 8), "click", "--repeat", "2",
         "--delay", "80", "1")


def minimize(window):
    _run("xdotool", "windowminimize", "--sync", window)


def close(window):
    """Alt+F4 on the focused window: the manager asks the program to close it."""
    _run("xdotool", "windowactivate", "--sync", window)
    _run("xdotool", "key", "--clearmodifiers", "alt+F4")


def web_processes(home):
    """The engine's web processes of the user whose home folder is `home`."""
    count = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                if not f.read().startswith("WebKitWebProces"):
                    continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if f"HOME={home}".encode() in f.read().split(b"\0"):
                    count += 1
        except OSError:
            continue
    return count


def activate(window):
    _run("xdotool", "windowactivate", "--sync", window)


def press(*keys):
    """Keys as the user types them, to the focused window, one after another."""
    _run("xdotool", "key", "--clearmodifiers", *keys)


def type_text(text):
    _run("xdotool", "type", "--clearmodifiers", text)


def click(window, x, y, button=1):
    """A click of `button` at (x, y) of the window's inner area."""
    left, top, _, _ = geometry(window)
    _run("xdotool", "mousemove", str(left + x), str(top + y), "click", str(button))


def windows_named(name):
    """Visible windows whose title is exactly `name`."""
    return _run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$").stdout.split()


class DesktopTestCase(ProgramTestCase):
    """A test of the program on the X display under a window manager (openbox),
    skipped where the desktop tools are missing."""

    def setUp(self):
        missing = tools_missing()
        if missing:
            self.skipTest("missing: " + ", ".join(missing))
        super().setUp()
        start_window_manager(self)
