"""Downloads on Linux: the desktop's save dialog asks where each one goes,
the program asks before anything already there is replaced (never writing
through a link), the window title shows the progress, a desktop notification
offers to cancel it while it runs, and its end is told in that notification's
place, whose click then opens the file's folder.
"""

import os
import subprocess
import threading
import time
import unittest

from harness import APP, ProgramTestCase, ServedFile, page, wait_until

CHOOSER = "^Save Download$"
REPORT = b"quarterly figures\n" * 64

SAMPLE = b"the download\n" * 32

LINKS = ("<a id='report' href='/report.txt'>report</a>"
         "<a id='sample' href='/sample.txt'>sample</a>"
         "<a id='slow' href='/slow.bin'>slow</a>"
         "<a id='endless' href='/endless.bin'>endless</a>"
         "<a id='broken' href='/broken.bin'>broken</a>")


class EndlessFile:
    """A download that never ends by itself: it is sent until the reader
    goes away."""

    def __init__(self):
        self.sent = 0
        self.stopped = threading.Event()

    def send(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", 'attachment; filename="endless.bin"')
        handler.send_header("Cache-Control", "no-store")
        handler.end_headers()
        chunk = bytes(64 * 1024)
        try:
            while True:
                handler.wfile.write(chunk)
                self.sent += len(chunk)
        except OSError:
            pass
        finally:
            self.stopped.set()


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
        self.serve_file(APP + "/sample.txt", ServedFile(SAMPLE, [
            ("Content-Type", "text/plain"),
            ("Content-Disposition", 'attachment; filename="sample.txt"')]))

    def click(self, app, link):
        # The download stops the page's requests under way.
        app.act(f"document.getElementById('{link}').click();")

    def chooser(self):
        return wait_until(lambda: windows(CHOOSER), "the save dialog")[0]

    def program_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.program.pid)], capture_output=True, text=True)
        return found.stdout.split()

    def notices(self, name):
        """The running notice of a download and the notice of its end, which
        takes its place: (the notification's id, the end's Notify arguments)."""
        number, running = self.next_notify()
        self.assertTrue(running.startswith(
            f"('ZENTARIO AI', uint32 0, '', 'Downloading {name}', '', "
            "['default', '', 'cancel', 'Cancel'], "), running)
        self.assertTrue(running.endswith(", 0)"), running)  # stays while it runs
        ended_number, ended = self.next_notify()
        self.assertEqual(ended_number, number)
        self.assertIn(f"uint32 {number}, ", ended)
        return number, ended

    def server_line(self, prefix):
        """The notification server's next line that starts with prefix, and
        the lines before it."""
        skipped = []
        for line in iter(self.notifications.stdout.readline, ""):
            if line.startswith(prefix):
                return line.rstrip("\n"), skipped
            skipped.append(line)
        raise AssertionError("the notification server stopped")

    def replace_question(self, chooser):
        """Accepts the chooser's name and waits for the question asked before
        what is there is replaced."""
        before = set(self.program_windows())
        press(chooser, "Return")
        return wait_until(lambda: list(set(self.program_windows()) - before),
                          "the replace question")[0]

    def replace_with_sample(self):
        """Downloads sample.txt into Downloads, where something of that name
        is, and answers Replace."""
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "sample")
        press(self.replace_question(self.chooser()), "alt+r")
        _, arguments = self.notices("sample.txt")
        self.assertIn("'Downloaded sample.txt'", arguments)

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
        number, arguments = self.notices("report.txt")
        self.assertTrue(arguments.startswith(f"('ZENTARIO AI', uint32 {number}, '', "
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
        confirm = self.replace_question(self.chooser())
        self.assertEqual(self.saved(), b"older")
        press(confirm, "alt+r")
        _, arguments = self.notices("report.txt")
        self.assertIn("'Downloaded report.txt'", arguments)
        self.assertEqual(self.saved(), REPORT)

    def test_replacing_a_link_replaces_the_link_never_its_target(self):
        documents = os.path.join(self.env["HOME"], "Documents")
        os.makedirs(documents)
        thesis = os.path.join(documents, "thesis.txt")
        with open(thesis, "wb") as f:
            f.write(b"years of work")
        link = os.path.join(self.downloads, "sample.txt")
        os.symlink(thesis, link)
        self.replace_with_sample()
        with open(thesis, "rb") as f:
            self.assertEqual(f.read(), b"years of work")
        self.assertEqual(os.listdir(documents), ["thesis.txt"])
        # A file of its own took the link's place.
        self.assertFalse(os.path.islink(link))
        self.assertEqual(self.saved("sample.txt"), SAMPLE)
        self.assertEqual(os.listdir(self.downloads), ["sample.txt"])

    def test_a_dangling_link_never_makes_a_file_where_it_points(self):
        elsewhere = os.path.join(self.folder, "elsewhere")
        os.makedirs(elsewhere)
        link = os.path.join(self.downloads, "sample.txt")
        os.symlink(os.path.join(elsewhere, "sample.txt"), link)
        self.replace_with_sample()
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertFalse(os.path.islink(link))
        self.assertEqual(self.saved("sample.txt"), SAMPLE)

    def test_a_running_download_is_cancelled_from_its_notification(self):
        endless = EndlessFile()
        self.serve_file(APP + "/endless.bin", endless)
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "endless")
        press(self.chooser(), "Return")
        number, running = self.next_notify()
        self.assertIn("'Downloading endless.bin', '', ['default', '', 'cancel', 'Cancel']",
                      running)
        wait_until(lambda: endless.sent > 4 << 20, "the download to run")
        self.server_command(f"invoke {number} cancel")
        # Withdrawn, with no other notice: the user has just cancelled it.
        closed, before = self.server_line("closed ")
        self.assertEqual(closed, f"closed {number}")
        self.assertFalse([line for line in before if line.startswith("notify ")], before)
        wait_until(endless.stopped.is_set, "the transfer to stop")
        wait_until(lambda: not os.listdir(self.downloads), "the partial file to go")
        wait_until(lambda: windows("^ZENTARIO AI$"), "the title to come back")

    def test_without_user_dirs_the_dialog_still_opens_in_downloads(self):
        # The desktop's list of folders is missing; ~/Downloads is there.
        os.remove(os.path.join(self.env["XDG_CONFIG_HOME"], "user-dirs.dirs"))
        app = self.start_program()
        app.wait_loaded()
        self.click(app, "report")
        press(self.chooser(), "Return")
        _, arguments = self.notices("report.txt")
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
        _, arguments = self.notices("slow.bin")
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
        number, arguments = self.notices("broken.bin")
        self.assertTrue(arguments.startswith(
            f"('ZENTARIO AI', uint32 {number}, '', 'Download failed: broken.bin', "
            "'The connection was lost before the whole file arrived.', ['default', ''], "),
            arguments)
        # A cut-off file is not left to pass for the real one.
        self.assertIsNone(self.saved("broken.bin"))
        wait_until(lambda: windows("^ZENTARIO AI$"), "the title to come back")


if __name__ == "__main__":
    unittest.main()
