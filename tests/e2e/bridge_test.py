"""Pages calling host commands through the bridge object."""

import time
import unittest

from harness import (APP, INTERNAL, NO_SCHEME_REQUESTS, NOT_ALLOWED_NAME, OTHER, SUPABASE,
                     ProgramTestCase, page)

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


    def test_a_frame_on_the_internal_host_name_is_remote(self):
        # On Linux the program serves nothing there: whatever answers is some
        # other local server, and gets no local command.
        self.serve(SUPABASE + "/project", page(f"<iframe src='https://{INTERNAL}/frame'></iframe>"))
        self.serve(INTERNAL + "/frame", page())
        app = self.start_program()
        app.wait_loaded()
        app.start(f"location.href = 'https://{SUPABASE}/project';")
        frame = self.page(INTERNAL + "/frame")
        frame.wait_loaded()
        outcome = frame.run(call("plugin:path|resolve_directory", '{"directory": "Home"}'))
        self.assertEqual(outcome,
                         {"error": "Command plugin:path|resolve_directory not allowed by ACL"})


# Registers a listener for `ping` in this document; pushes and stray pushes
# (callbacks of documents that are gone) are counted in the page.
LISTEN = """
window.pushes = [];
window.strayPushes = 0;
const warn = console.warn;
console.warn = function (text) {
  if (String(text).startsWith("Couldn't find callback id")) window.strayPushes++;
  return warn.apply(console, arguments);
};
const internals = window.__ZENTARIO_INTERNALS__;
const id = internals.transformCallback((message) => window.pushes.push(message.message.payload));
return internals.invoke('plugin:event|listen',
                        {event: 'ping', target: {kind: 'Any'}, handler: '__CHANNEL__:' + id});
"""

EMIT = "return window.__ZENTARIO_INTERNALS__.invoke('plugin:event|emit', {event: 'ping', payload: %s});"

COUNT_STRAY = """
window.strayPushes = 0;
const warn = console.warn;
console.warn = function (text) {
  if (String(text).startsWith("Couldn't find callback id")) window.strayPushes++;
  return warn.apply(console, arguments);
};
return true;
"""


class DocumentLifetimeTest(ProgramTestCase):
    RELOADS = 3

    def test_listeners_end_with_their_document(self):
        app = self.start_program()
        app.wait_loaded()
        for _ in range(self.RELOADS):
            app.run(LISTEN)
            moment = time.monotonic()
            # Never settles, so no result of the gone document can be taken
            # for the next script's.
            app.start("location.reload(); await new Promise(() => {});")
            app.wait_loaded()
            # The gone document's command poll must not take the next script.
            app.wait_polling_since(moment)
        # One script in the last document: listen, emit once, and wait for
        # this document's push, which comes after any for the listeners
        # registered before it.
        self.assertEqual(app.run(LISTEN.replace("return internals.invoke", "await internals.invoke") +
                                 (EMIT % "1").replace("return ", "await ") + """
            while (window.pushes.length === 0) await new Promise((r) => setTimeout(r, 20));
            return [window.pushes, window.strayPushes];
        """), [[1], 0])

    def test_images_and_menus_end_with_their_document_unless_the_window_shows_them(self):
        app = self.start_program()
        app.wait_loaded()
        image, bar = app.run("""
            const invoke = window.__ZENTARIO_INTERNALS__.invoke;
            const image = await invoke('plugin:image|new', {rgba: [1, 2, 3, 4], width: 1, height: 1});
            const [bar] = await invoke('plugin:menu|new', {kind: 'Menu'});
            const [item] = await invoke('plugin:menu|new',
                                        {kind: 'MenuItem', options: {id: 'kept', text: 'Kept'}});
            await invoke('plugin:menu|append', {rid: bar, kind: 'Menu', items: [[item, 'MenuItem']]});
            await invoke('plugin:menu|set_as_window_menu', {rid: bar, kind: 'Menu'});
            return [image, bar];
        """)
        moment = time.monotonic()
        app.start("location.reload(); await new Promise(() => {});")
        app.wait_loaded()
        app.wait_polling_since(moment)
        self.assertEqual(app.run(f"""
            const invoke = window.__ZENTARIO_INTERNALS__.invoke;
            const outcome = (promise) => promise.then((v) => ({{ok: v}}), (e) => ({{error: String(e)}}));
            return [await outcome(invoke('plugin:image|size', {{rid: {image}}})),
                    await outcome(invoke('plugin:menu|items', {{rid: {bar}, kind: 'Menu'}}))];
        """), [{"error": f"resource id {image} is invalid"},
               {"ok": [[bar + 1, "kept", "MenuItem"]]}])

    def test_a_page_that_loads_later_gets_no_pushes_of_the_application(self):
        # The Supabase page holds a frame of the application, which emits.
        self.serve(SUPABASE + "/project", page(f"<iframe src='https://{APP}/inner'></iframe>"))
        self.serve(APP + "/inner", page())
        app = self.start_program()
        app.wait_loaded()
        app.run(LISTEN)
        app.start(f"location.href = 'https://{SUPABASE}/project';")
        supabase, inner = self.page(SUPABASE + "/project"), self.page(APP + "/inner")
        supabase.wait_loaded()
        inner.wait_loaded()
        self.assertTrue(supabase.run(COUNT_STRAY))
        self.assertIsNone(inner.run(EMIT % '"secret"'))
        # A round trip of the page after the emit: pushes made for it would
        # have run by now (scripts reach the page in order).
        self.assertIsNone(inner.run(EMIT % '"second"'))
        self.assertEqual(supabase.run("return window.strayPushes;"), 0)


class LargeCallTest(ProgramTestCase):
    def test_a_call_too_large_for_the_message_channel_is_refused_and_the_program_serves_on(self):
        self.serve(APP + "/inner", page(head=NO_SCHEME_REQUESTS))
        self.serve(APP + "/", page(f"<iframe src='https://{APP}/inner'></iframe>"))
        app = self.start_program()
        inner = self.page(APP + "/inner")
        inner.wait_loaded()
        app.wait_loaded()
        # The first call finds the scheme transport refused and moves over.
        self.assertEqual(inner.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})
        outcome = inner.run(call("plugin:app|name", "{text: 'x'.repeat(64 * 1024 * 1024)}"))
        self.assertRegex(outcome["error"],
                         r"^Error: the call of \d+ bytes is larger than the limit of 33554432 bytes$")
        self.assertEqual(inner.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})

    def test_a_scheme_request_too_large_is_refused_and_the_program_serves_on(self):
        app = self.start_program()
        app.wait_loaded()
        outcome = app.run(call("plugin:app|name", "new Uint8Array(64 * 1024 * 1024)"))
        self.assertEqual(outcome,
                         {"error": "request body is larger than the limit of 33554432 bytes"})
        self.assertEqual(app.run(call("plugin:app|name")), {"ok": "ZENTARIO AI"})


if __name__ == "__main__":
    unittest.main()
