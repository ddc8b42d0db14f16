"""What stays in the window and what is handed to the user's handlers."""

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

    @unittest.skip("the address is handed on, but afterwards the page that stayed no longer "
                   "runs the driver's scripts (it does after a link click)")
    def test_script_navigation_to_http_on_the_application_host_is_handed_on(self):
        # Web addresses are decided when the answer arrives (the engine cannot
        # tell frames apart earlier), so this one needs a plain server to answer.
        plain = TestServer(port=PORT + 1, tls=False)
        self.addCleanup(plain.close)
        target = f"http://app.localhost:{PORT + 1}/plain"
        plain.pages[f"app.localhost:{PORT + 1}/plain"] = page()
        app = self.start_app()
        app.start(f"location.href = '{target}';")
        self.wait_recorded(target)
        self.flush_hand_offs(app)
        self.assertEqual(app.run("return location.href;"), f"https://{APP}/")
        self.assertEqual(self.recorded().count(target), 1)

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
