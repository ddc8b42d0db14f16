"""Pages calling host commands through the bridge object."""

import unittest

from harness import APP, NOT_ALLOWED_NAME, OTHER, SUPABASE, ProgramTestCase, page

# Settles a call into {ok: value} or {error: text}.
CALL = """
const settle = (p) => p.then((value) => ({ok: value}), (error) => ({error: String(error)}));
return settle(window.__ZENTARIO_INTERNALS__.invoke(%s, %s));
"""


def call(command, args="{}"):
    return CALL % (repr(command), args)


class ApplicationPageTest(ProgramTestCase):
    def test_commands_answer_with_their_results_and_refusals(self):
        app = self.start_program()
        app.wait_loaded()
        cases = [
            ("plugin:app|name", {"ok": "ZENTARIO AI"}),
            ("plugin:tray|new", {"error": "plugin tray not found"}),
            ("plugin:opener|open_url",
             {"error": "Command plugin:opener|open_url not allowed by ACL"}),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                self.assertEqual(app.run(call(command, '{"url": "https://other.localhost/"}')),
                                 expected)
        self.assertEqual(self.recorded(), [])


if __name__ == "__main__":
    unittest.main()
