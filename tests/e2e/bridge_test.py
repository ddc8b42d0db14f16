"""Pages calling host commands through the bridge object."""

import unittest

from harness import (APP, NO_SCHEME_REQUESTS, NOT_ALLOWED_NAME, OTHER, SUPABASE, ProgramTestCase,
                     page)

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

    def test_calls_with_a_wrong_key_never_settle(self):
        app = self.start_program()
        app.wait_loaded()
        # Both transports, each with a key that is not the program's. Neither
        # answer handler may ever run (the scheme request itself is ended
        # without an answer, which the page's own transport takes as a failed
        # request).
        app.run("""
            window.wrongKeyOutcomes = [];
            const internals = window.__ZENTARIO_INTERNALS__;
            const handlers = (transport) => [
              internals.transformCallback(() => wrongKeyOutcomes.push(transport + ' ok'), true),
              internals.transformCallback(() => wrongKeyOutcomes.push(transport + ' error'), true)];
            const [schemeOk, schemeError] = handlers('scheme');
            fetch('ipc://localhost/' + encodeURIComponent('plugin:app|name'), {
              method: 'POST', body: '{}',
              headers: {'Content-Type': 'application/json', 'Zentario-Callback': String(schemeOk),
                        'Zentario-Error': String(schemeError), 'Zentario-Invoke-Key': 'not-the-key'},
            }).then((r) => wrongKeyOutcomes.push('scheme answered ' + r.status), () => {});
            const [channelOk, channelError] = handlers('channel');
            window.ipc.postMessage(JSON.stringify({
              cmd: 'plugin:app|name', callback: channelOk, error: channelError, payload: {},
              options: {}, __ZENTARIO_INVOKE_KEY__: 'not-the-key'}));
        """)
        # Calls with the right key, sent after, are answered; the others stay pending.
        for _ in range(3):
            self.assertEqual(app.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})
        self.assertEqual(app.run("return window.wrongKeyOutcomes"), [])


class OtherOriginTest(ProgramTestCase):
    def test_supabase_page_is_refused_application_commands(self):
        self.serve(SUPABASE + "/project", page())
        app = self.start_program()
        app.wait_loaded()
        app.start(f"location.href = 'https://{SUPABASE}/project';")
        supabase = self.page(SUPABASE + "/project")
        self.assertEqual(supabase.wait_loaded(), f"https://{SUPABASE}/project")
        self.assertEqual(supabase.run(call("plugin:app|name")), {"error": NOT_ALLOWED_NAME})

    def start_with_frame(self):
        self.serve(APP + "/", page(f"<iframe src='https://{OTHER}/frame'></iframe>"))
        self.serve(OTHER + "/frame", page())
        app = self.start_program()
        frame = self.page(OTHER + "/frame")
        frame.wait_loaded()
        app.wait_loaded()
        return app, frame

    def test_cross_origin_frame_is_refused(self):
        app, frame = self.start_with_frame()
        self.assertEqual(frame.run(call("plugin:app|name")), {"error": NOT_ALLOWED_NAME})
        self.assertEqual(app.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})

    def test_frames_hear_back_over_the_message_channel(self):
        # Frames whose policy refuses the scheme transport's requests call over
        # the message channel. Each frame's own address decides, not the
        # window's, and each frame gets its own answer.
        self.serve(APP + "/", page(f"<iframe src='https://{OTHER}/frame'></iframe>"
                                   f"<iframe src='https://{APP}/inner'></iframe>"))
        self.serve(OTHER + "/frame", page(head=NO_SCHEME_REQUESTS))
        self.serve(APP + "/inner", page(head=NO_SCHEME_REQUESTS))
        app = self.start_program()
        other, inner = self.page(OTHER + "/frame"), self.page(APP + "/inner")
        other.wait_loaded()
        inner.wait_loaded()
        app.wait_loaded()
        self.assertEqual(other.run(call("plugin:app|name")), {"error": NOT_ALLOWED_NAME})
        self.assertEqual(inner.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})
        # The second call of each starts on the message channel at once.
        self.assertEqual(other.run(call("plugin:tray|new")), {"error": NOT_ALLOWED_NAME.replace(
            "plugin:app|name", "plugin:tray|new")})
        self.assertEqual(inner.run(call("plugin:tray|new")), {"error": "plugin tray not found"})
        # The application page around them keeps its rights.
        self.assertEqual(app.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})


if __name__ == "__main__":
    unittest.main()
