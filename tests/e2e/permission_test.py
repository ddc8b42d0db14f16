"""Permission requests: the application's own pages get a native dialog,
whose answer is remembered in the profile; any other origin is denied
without one. Location is the capability asked for here: the test machine has
no location service, so an allowed request ends in "position unavailable"
and a denied one in "permission denied", both at once.
"""

import json
import os
import subprocess
import unittest

from harness import APP, SUPABASE, ProgramTestCase, page, wait_until

LOCATE = """
    return await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
        () => resolve('allowed'),
        (e) => resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'allowed')));
"""

DIALOG = "^Allow access"


def dialogs():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", DIALOG],
                           capture_output=True, text=True)
    return found.stdout.split()


class PermissionTest(ProgramTestCase):

    def answer_dialog(self, key):
        dialog = wait_until(dialogs, "the permission dialog")[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog], check=True)
        subprocess.run(["xdotool", "key", key], check=True)

    def stored(self):
        path = os.path.join(self.env["XDG_DATA_HOME"], "ai.zentario.desktop.e2e",
                            "permissions.json")
        with open(path) as f:
            return json.load(f)

    def test_the_application_is_asked_once_and_the_answer_is_remembered(self):
        app = self.start_program()
        app.wait_loaded()
        self.server.queue(self.server.commands, app.name).put(LOCATE)
        self.answer_dialog("alt+a")
        outcome = app._next(self.server.results, "the location request's answer")
        self.assertEqual(outcome.get("value"), "allowed")
        self.assertEqual(self.stored(), {f"https://{APP}": {"location": True}})
        # Asked again: answered from the profile, with no dialog (one would
        # hold the answer back until the hang guard).
        self.assertEqual(app.run(LOCATE), "allowed")
        self.assertEqual(dialogs(), [])

    def test_the_page_and_its_frames_asking_at_once_get_one_question(self):
        frames = [f"/frame{number}" for number in range(5)]
        self.serve(APP + "/", page("".join(f"<iframe src='{f}'></iframe>" for f in frames)))
        for frame in frames:
            self.serve(APP + frame, page())
        app = self.start_program()
        app.wait_loaded()
        asking = [app] + [self.page(APP + frame) for frame in frames]
        for frame in asking[1:]:
            frame.wait_loaded()
        for each in asking:
            self.server.queue(self.server.commands, each.name).put(LOCATE)
        first = wait_until(dialogs, "the permission dialog")[0]
        wait_until(lambda: all(self.server.queue(self.server.commands, each.name).empty()
                               for each in asking), "every document to take its request")
        subprocess.run(["xdotool", "windowfocus", "--sync", first], check=True)
        subprocess.run(["xdotool", "key", "alt+a"], check=True)
        wait_until(lambda: first not in dialogs(), "the dialog to close")
        # Nobody else is asking: every request took that one answer.
        self.assertEqual(dialogs(), [])
        for each in asking:
            outcome = each._next(self.server.results, "the answer of " + each.name)
            self.assertEqual(outcome.get("value"), "allowed", each.name)
        self.assertEqual(self.stored(), {f"https://{APP}": {"location": True}})

    def test_a_denial_is_remembered_too(self):
        app = self.start_program()
        app.wait_loaded()
        self.server.queue(self.server.commands, app.name).put(LOCATE)
        self.answer_dialog("alt+d")
        outcome = app._next(self.server.results, "the location request's answer")
        self.assertEqual(outcome.get("value"), "denied")
        self.assertEqual(app.run(LOCATE), "denied")
        self.assertEqual(self.stored(), {f"https://{APP}": {"location": False}})

    def test_another_origin_is_denied_without_a_dialog(self):
        self.serve(SUPABASE + "/", page())
        app = self.start_program()
        app.wait_loaded()
        app.start(f"location.href = 'https://{SUPABASE}/';")
        other = self.page(SUPABASE + "/")
        other.wait_loaded()
        self.assertEqual(other.run(LOCATE), "denied")
        self.assertEqual(dialogs(), [])


if __name__ == "__main__":
    unittest.main()
