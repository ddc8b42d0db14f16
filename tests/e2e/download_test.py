"""Downloads on Linux: the desktop's save dialog asks where each one goes,
the window title shows the progress, and the end is told by a desktop
notification whose click opens the file's folder.
"""

import os
import subprocess
import threading
import time
import unittest

from harness import APP, ProgramTestCase, ServedFile, page, wait_until

CHOOSER = "^Save Download$"
REPORT = b"quarterly figures\n" * 64

LINKS = ("<a id='report' href='/report.txt'>report</a>"
         "<a id='slow' href='/slow.bin'>slow</a>"
         "<a id='broken' href='/broken.bin'>broken</a>")


def windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True)
    return found.stdout.split()


def press(window, key):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", key], check=True)


class DownloadTest(ProgramTestCase):
    notification_server = True

    def setUp(self):
        super().setUp()
        home = self.env["HOME"]
        self.downloads = os.path.join(home, "Downloads")
        os.makedirs(self.downloads)
        config = self.env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        # Folders open with the recording handler too.
        with open(os.path.join(config, "mimeapps.list"), "a") as f:
            f.write("inode/directory=recorder.desktop\n")
        desktop = os.path.join(self.env["XDG_DATA_HOME"], "applications", "recorder.desktop")
        with open(desktop) as f:
            entry = f.read()
        with open(desktop, "w") as f:
            f.write(entry.replace("MimeType=", "MimeType=inode/directory;"))
        self.serve(APP + "/", page(LINKS))
        self.serve_file(APP + "/report.txt", ServedFile(REPORT, [
            ("Content-Type", "text/plain"),
            ("Content-Disposition", 'attachment; filename="report.txt"')]))

    def click(self, app, link):
        # The download stops the page's requests under way.
        app.act(f"document.getElementById('{link}').click();")

    def chooser(self):
        return wait_until(lambda: windows(CHOOSER), "the save dialog")[0]

    def program_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.program.pid)], capture_output=True, text=True)
        return found.stdout.split()

    def saved(self, name="report.txt"):
        path = os.path.join(self.downloads, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def test_a_saved_download_is_announced_and_its_click_opens_the_folder(self):
        app = self.start_program()
        app.wait_loaded()

        # Cancelled: nothing is saved and nothing is announced (the next
        # notification is the saved download's).
        self.click(app, "report")
        chooser = self.chooser()
        # The download has stopped the page's requests: later scripts go to
        # polls made after this.
        moment = time.monotonic()
        press(chooser, "Escape")
        wait_until(lambda: not windows(CHOOSER), "the save dialog to close")
        app.wait_polling_since(moment)

        # Accepted as offered: the Downloads folder and the server's name.
        self.click(app, "report")
        press(self.chooser(), "Return")
        number, arguments = self.next_notify()
        self.assertTrue(arguments.startswith("('ZENTARIO AI', uint32 0, '', "
                                             "'Downloaded report.txt', '', ['default', ''], "),
                        arguments)
        self.assertEqual(self.saved(), REPORT)
        self.assertEqual(sorted(os.listdir(self.downloads)), ["report.txt"])

        self.server_command(f"invoke {number} default")
        folder = wait_until(lambda: self.recorded(), "the folder to be opened")
        # GIO hands a local folder to the handler as its path.
        self.assertEqual(folder, [self.downloads])

    def test_an_existing_file_is_replaced_only_once_confirmed(self):
        with open(os.path.join(self.downloads, "report.txt"), "wb") as f:
            f.write(b"older")
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "report")
        chooser = self.chooser()
        before = set(self.program_windows())
        press(chooser, "Return")
        confirm = wait_until(lambda: list(set(self.program_windows()) - before),
                             "the replace question")
        self.assertEqual(self.saved(), b"older")
        press(confirm[0], "alt+r")
        number, arguments = self.next_notify()
        self.assertIn("'Downloaded report.txt'", arguments)
        self.assertEqual(self.saved(), REPORT)

    def test_without_user_dirs_the_dialog_still_opens_in_downloads(self):
        # The desktop's list of folders is missing; ~/Downloads is there.
        os.remove(os.path.join(self.env["XDG_CONFIG_HOME"], "user-dirs.dirs"))
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "report")
        press(self.chooser(), "Return")
        _, arguments = self.next_notify()
        self.assertIn("'Downloaded report.txt'", arguments)
        self.assertEqual(self.saved(), REPORT)
        self.assertFalse(os.path.exists(os.path.join(self.env["HOME"], "report.txt")))

    def test_the_title_shows_progress_until_the_download_ends(self):
        gate = threading.Event()
        self.addCleanup(gate.set)
        self.serve_file(APP + "/slow.bin", ServedFile(bytes(200_000), [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", 'attachment; filename="slow.bin"')], gate))
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "slow")
        press(self.chooser(), "Return")
        wait_until(lambda: windows(r"^ZENTARIO AI \(Downloading slow\.bin — 50%\)$"),
                   "the progress in the title")
        gate.set()
        _, arguments = self.next_notify()
        self.assertIn("'Downloaded slow.bin'", arguments)
        wait_until(lambda: windows("^ZENTARIO AI$"), "the title to come back")
        self.assertEqual(self.saved("slow.bin"), bytes(200_000))

    def test_a_broken_download_is_announced_with_its_reason(self):
        self.serve_file(APP + "/broken.bin", ServedFile(bytes(100_000), [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", 'attachment; filename="broken.bin"')], cut=True))
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "broken")
        press(self.chooser(), "Return")
        _, arguments = self.next_notify()
        self.assertTrue(arguments.startswith(
            "('ZENTARIO AI', uint32 0, '', 'Download failed: broken.bin', "
            "'The connection was lost before the whole file arrived.', ['default', ''], "),
            arguments)
        # A cut-off file is not left to pass for the real one.
        self.assertIsNone(self.saved("broken.bin"))
        wait_until(lambda: windows("^ZENTARIO AI$"), "the title to come back")


if __name__ == "__main__":
    unittest.main()
