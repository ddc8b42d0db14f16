"""What stays in the window and what is handed to the user's handlers."""

import json
import time
import unittest

from harness import APP, OTHER, PORT, SUPABASE, ProgramTestCase, TestServer, page

OUTSIDE = f"https://{OTHER}/outside"
SENTINEL = "mailto:sentinel@example.com"

LINKS = f"""
<a id="outside" href="{OUTSIDE}">outside</a>
<a id="sentinel" href="{SENTINEL}">mail</a>
<a id="plain" href="http://{APP}/plain">plain</a>
"""


class HandOffTest(ProgramTestCase):
    def start_app(self):
        self.serve(APP + "/", page(LINKS))
        app = self.start_program()
        app.wait_loaded()
        app.run("window.loadMark = Math.random(); return null;")
        return app

    def flush_hand_offs(self, app):
        # One more hand-off, asked for after the others were seen: anything
        # the earlier actions still had to hand on has been handed on by then.
        app.run("document.getElementById('sentinel').click();")
        self.wait_recorded(SENTINEL)

    def test_outside_link_is_handed_on_once_and_the_page_stays(self):
        app = self.start_app()
        mark = app.run("return window.loadMark;")
        app.run("document.getElementById('outside').click();")
        self.wait_recorded(OUTSIDE)
        self.flush_hand_offs(app)
        self.assertEqual(self.recorded().count(OUTSIDE), 1)
        self.assertEqual(app.run("return [location.href, window.loadMark];"),
                         [f"https://{APP}/", mark])
        self.assertFalse(self.server.requested(OTHER + "/outside"))

    def test_window_open_of_another_site_is_handed_on_and_opens_no_window(self):
        app = self.start_app()
        target = f"https://{OTHER}/x"
        self.assertIsNone(app.run(f"return window.open('{target}');"))
        self.wait_recorded(target)
        self.flush_hand_offs(app)
        self.assertEqual(self.recorded().count(target), 1)
        self.assertFalse(self.server.requested(OTHER + "/x"))

    def test_http_address_on_the_application_host_is_handed_on_not_shown(self):
        app = self.start_app()
        target = f"http://{APP}/plain"
        app.run("document.getElementById('plain').click();")
        self.wait_recorded(target)
        self.flush_hand_offs(app)
        self.assertEqual(app.run("return location.href;"), f"https://{APP}/")
        self.assertEqual(self.recorded().count(target), 1)

    def test_script_navigations_away_are_handed_on_and_the_page_keeps_working(self):
        # A plain-http address on the application host (served, so that an
        # answer could arrive) and another site, each set by script.
        plain = TestServer(port=PORT + 1, tls=False)
        self.addCleanup(plain.close)
        plain.pages[f"app.localhost:{PORT + 1}/plain"] = page()
        app = self.start_app()
        mark = app.run("return window.loadMark;")
        for target in (f"http://app.localhost:{PORT + 1}/plain", OUTSIDE):
            with self.subTest(target=target):
                app.act(f"location.href = '{target}';")
                self.wait_recorded(target)
                # A command poll the page held while its navigation ran may
                # not be the one that takes the next script: wait for a new one.
                app.wait_polling_since(time.monotonic())
                self.flush_hand_offs(app)
                self.assertEqual(app.run("return [location.href, window.loadMark];"),
                                 [f"https://{APP}/", mark])
                self.assertEqual(self.recorded().count(target), 1)

    def test_cancelled_main_frame_navigations_leave_the_page_working_with_its_state(self):
        # Each is handed on and must leave the page as it was: answering
        # scripts, with what the user typed. Several fail fast in the engine
        # (a reset connection, a refused certificate), which used to replace
        # the page with the engine's error text.
        field = '<input id="field">'
        self.serve(APP + "/", page(LINKS + field))
        app = self.start_program()
        app.wait_loaded()
        app.run("window.loadMark = Math.random();"
                "document.getElementById('field').value = 'typed';")
        mark = app.run("return window.loadMark;")
        long_address = f"https://{OTHER}/" + "a" * 100_000
        refresh = f"https://{OTHER}/refreshed"
        cases = [
            ("http on the application host", f"http://{APP}/plain"),
            ("bare Supabase domain", f"https://supabase.localhost:{PORT}/"),
            ("Supabase host with a trailing dot", f"https://x.supabase.localhost.:{PORT}/"),
            ("IP literal", f"https://127.0.0.1:{PORT}/"),
            ("host whose certificate is refused", f"https://refused.localhost:{PORT}/"),
            ("100 KB address", long_address),
        ]
        actions = [(name, target, f"location.href = {target!r};") for name, target in cases]
        actions.append(("meta refresh to another site", refresh,
                        "const meta = document.createElement('meta');"
                        "meta.httpEquiv = 'refresh';"
                        f"meta.content = '0; url={refresh}';"
                        "document.head.appendChild(meta);"))
        for name, target, action in actions:
            with self.subTest(name):
                app.act(action)
                self.wait_recorded(target)
                # As above: the next script goes to a poll made after this.
                app.wait_polling_since(time.monotonic())
                self.flush_hand_offs(app)
                self.assertEqual(
                    app.run("return [location.href, window.loadMark,"
                            " document.getElementById('field').value];"),
                    [f"https://{APP}/", mark, "typed"])
                self.assertEqual(self.recorded().count(target), 1)

    def test_clicks_that_leave_the_window_are_handed_on_and_downloads_are_not(self):
        # Each case is its own link to its own address, so that every
        # hand-off can be counted.
        links = f"""
        <img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" usemap="#map">
        <map name="map"><area id="area" shape="default" href="https://{OTHER}/area"
                              target="_blank"></map>
        <svg><a id="svg" href="https://{OTHER}/svg" target="_blank"><rect width="9" height="9"/>
        </a></svg>
        <a id="blank" href="/blank" target="_blank">blank</a>
        <a id="ctrl" href="/ctrl">ctrl</a>
        <a id="shift" href="/shift">shift</a>
        <a id="middle" href="/middle">middle</a>
        <a id="download" href="/file.txt" download>download</a>
        <a id="download-blank" href="/other-file.txt" download target="_blank">download</a>
        """
        self.serve(APP + "/", page(LINKS + links))
        self.serve(APP + "/file.txt", "a file")
        self.serve(APP + "/other-file.txt", "another file")
        app = self.start_program()
        app.wait_loaded()
        app.run("window.loadMark = Math.random(); return null;")
        mark = app.run("return window.loadMark;")

        def press(selector, kind="click", **options):
            init = {"bubbles": True, "cancelable": True, "composed": True, **options}
            return (f"document.querySelector({selector!r}).dispatchEvent("
                    f"new MouseEvent({kind!r}, {json.dumps(init)})); return null;")

        cases = [
            ("area, _blank, another site", press("#area"), f"https://{OTHER}/area"),
            ("SVG link, _blank, another site", press("#svg"), f"https://{OTHER}/svg"),
            ("_blank, same origin", press("#blank"), f"https://{APP}/blank"),
            ("Ctrl, same origin", press("#ctrl", ctrlKey=True), f"https://{APP}/ctrl"),
            ("Shift, same origin", press("#shift", shiftKey=True), f"https://{APP}/shift"),
            ("middle button, same origin", press("#middle", "auxclick", button=1),
             f"https://{APP}/middle"),
        ]
        for name, action, target in cases:
            with self.subTest(name):
                app.run(action)
                self.wait_recorded(target)
                self.flush_hand_offs(app)
                self.assertEqual(self.recorded().count(target), 1)
                self.assertEqual(app.run("return [location.href, window.loadMark];"),
                                 [f"https://{APP}/", mark])
        for selector in ("#download", "#download-blank"):
            with self.subTest(selector):
                app.run(press(selector))
                self.flush_hand_offs(app)
                self.assertFalse(any("file.txt" in line for line in self.recorded()))
                self.assertEqual(app.run("return [location.href, window.loadMark];"),
                                 [f"https://{APP}/", mark])

    def test_application_and_supabase_hosts_stay_in_the_window(self):
        for name in (APP + "/second", SUPABASE + "/auth"):
            self.serve(name, page())
        app = self.start_app()
        app.start(f"location.href = 'https://{APP}/second';")
        second = self.page(APP + "/second")
        self.assertEqual(second.wait_loaded(), f"https://{APP}/second")
        second.start(f"location.href = 'https://{SUPABASE}/auth';")
        self.assertEqual(self.page(SUPABASE + "/auth").wait_loaded(), f"https://{SUPABASE}/auth")
        self.assertEqual(self.recorded(), [])


if __name__ == "__main__":
    unittest.main()
