"""The browser keys of the window on a real desktop: reload, history, print
and find in page, as the user presses them; a page that takes a key itself
(preventDefault) keeps it, and the window menu's own accelerators come first."""

import unittest

import desktop
from harness import APP, page, wait_until

# Records the page's keydowns; `prevent` holds the chords the page keeps.
KEY_LOG = """
<script>
window.keys = [];
window.prevent = new Set();
const chord = (e) => (e.ctrlKey ? 'ctrl+' : '') + (e.shiftKey ? 'shift+' : '') +
                     (e.altKey ? 'alt+' : '') + e.key;
addEventListener('keydown', (e) => {
  keys.push(chord(e));
  if (prevent.has(chord(e))) e.preventDefault();
});
</script>
"""

NEEDLES = ("<p><span id='n1'>needle</span> and <span id='n2'>needle</span>"
           " and <span id='n3'>needle</span></p>")

# The characters the page saw typed.
TYPED = "return keys.filter((k) => k.length === 1);"

# The element around the page's selection (where find in page put it).
SELECTED = """
const selection = getSelection();
if (selection.rangeCount === 0 || selection.isCollapsed) return null;
return [selection.toString(), selection.anchorNode.parentElement.id];
"""


class BrowserKeysTestCase(desktop.DesktopTestCase):
    def open(self, body=""):
        self.serve(APP + "/", page(KEY_LOG + body))
        app = self.start_program()
        app.wait_loaded()
        self.window = desktop.only_window()
        desktop.activate(self.window)
        return app

    def loads(self, path="/"):
        with self.server.lock:
            return self.server.requests.count(APP + path)

    def prevent(self, app, *chords):
        app.run("for (const c of %r) prevent.add(c);" % list(chords))

    def wait_key_seen(self, app, chord):
        """Until the page's handler has had `chord`."""
        wait_until(lambda: chord in app.run("return keys;"), f"the page to see {chord}")


class ReloadTest(BrowserKeysTestCase):
    def test_reload_keys_reload_and_the_shifted_ones_bypass_the_cache(self):
        app = self.open()
        # A plain reload asks the server again as the page's headers say (this
        # server forbids storing, so the engine adds nothing); the shifted
        # ones tell every cache on the way not to answer from its store.
        cases = [("ctrl+r", None), ("F5", None),
                 ("ctrl+shift+r", "no-cache"), ("shift+F5", "no-cache")]
        for keys, cache_control in cases:
            with self.subTest(keys=keys):
                before = self.loads()
                desktop.press(keys)
                app.wait_loaded()
                self.assertEqual(self.loads(), before + 1)
                with self.server.lock:
                    headers = self.server.request_headers[APP + "/"]
                self.assertEqual(headers.get("Cache-Control"), cache_control)

    def test_a_reload_key_the_page_takes_stays_the_pages(self):
        app = self.open()
        self.prevent(app, "ctrl+r", "F5")
        before = self.loads()
        desktop.press("ctrl+r", "F5")
        self.wait_key_seen(app, "F5")
        # Not taken: this one reloads, and it is the only reload.
        desktop.press("shift+F5")
        app.wait_loaded()
        self.assertEqual(self.loads(), before + 1)

    def test_the_window_menus_accelerator_comes_first(self):
        app = self.open()
        app.run("""
            const z = window.__ZENTARIO_INTERNALS__;
            window.menuClicks = 0;
            const clicked = z.transformCallback(() => window.menuClicks++);
            const [bar] = await z.invoke('plugin:menu|new', {kind: 'Menu'});
            const [item] = await z.invoke('plugin:menu|new', {kind: 'MenuItem',
                options: {id: 'again', text: 'Again', accelerator: 'CmdOrCtrl+R'},
                handler: '__CHANNEL__:' + clicked});
            await z.invoke('plugin:menu|append', {rid: bar, kind: 'Menu', items: [[item, 'MenuItem']]});
            await z.invoke('plugin:menu|set_as_window_menu', {rid: bar, kind: 'Menu'});
        """)
        before = self.loads()
        desktop.press("ctrl+r")
        wait_until(lambda: app.run("return window.menuClicks;") == 1, "the menu item")
        # The accelerator went to the menu alone: neither the page nor a reload had it.
        self.assertNotIn("ctrl+r", app.run("return keys;"))
        desktop.press("F5")
        app.wait_loaded()
        self.assertEqual(self.loads(), before + 1)


class HistoryTest(BrowserKeysTestCase):
    def open_second(self):
        self.serve(APP + "/second", page(KEY_LOG + "<a id='third' href='/third' style="
                                         "'position:fixed;left:0;top:0;width:100%;height:100%'>"
                                         "third</a>"))
        app = self.open()
        app.start("location.href = '/second';")
        second = self.page(APP + "/second")
        second.wait_loaded()
        return app, second

    def test_alt_arrows_and_the_mouse_buttons_go_back_and_forward(self):
        app, second = self.open_second()
        desktop.press("alt+Left")
        app.wait_loaded()
        desktop.press("alt+Right")
        second.wait_loaded()
        # The pointer is over a link: the back button goes back, it never
        # follows the link as a click.
        desktop.click(self.window, 200, 200, button=8)
        app.wait_loaded()
        desktop.click(self.window, 200, 200, button=9)
        second.wait_loaded()
        self.assertEqual(self.loads("/third"), 0)

    def test_a_history_key_the_page_takes_stays_the_pages(self):
        app, second = self.open_second()
        self.prevent(second, "alt+ArrowLeft")
        desktop.press("alt+Left")
        self.wait_key_seen(second, "alt+ArrowLeft")
        # The page's own timers run after the key's; by the second turn the
        # window would have been told.
        second.run("await new Promise((r) => setTimeout(r)); await new Promise((r) => setTimeout(r));")
        before = self.loads()
        desktop.press("F5")
        second.wait_loaded()
        self.assertEqual(self.loads(), before)


class PrintTest(BrowserKeysTestCase):
    def test_ctrl_p_opens_the_print_dialog_unless_the_page_takes_it(self):
        app = self.open("<p>to print</p>")
        self.prevent(app, "ctrl+p")
        desktop.press("ctrl+p")
        self.wait_key_seen(app, "ctrl+p")
        desktop.press("F5")
        app.wait_loaded()
        self.assertEqual(desktop.windows_named("Print"), [])

        desktop.press("ctrl+p")
        dialog = wait_until(lambda: desktop.windows_named("Print"), "the print dialog")
        desktop.activate(dialog[0])
        desktop.press("Escape")
        wait_until(lambda: desktop.windows_named("Print") == [], "the print dialog to close")
        self.assertIsNone(self.program.poll())


class FindTest(BrowserKeysTestCase):
    def test_find_highlights_steps_through_matches_and_gives_the_page_back_its_keys(self):
        app = self.open(NEEDLES)
        desktop.press("ctrl+f")
        # The page sees Ctrl+F first and the bar opens after its answer: type
        # once the keyboard has left the page.
        wait_until(lambda: app.run("return document.hasFocus();") is False, "the find bar")
        desktop.type_text("needle")
        wait_until(lambda: app.run(SELECTED) == ["needle", "n1"], "the first match")
        # Typing went to the find bar, not the page.
        self.assertEqual(app.run(TYPED), [])
        desktop.press("F3")
        wait_until(lambda: app.run(SELECTED) == ["needle", "n2"], "the next match")
        desktop.press("Return")
        wait_until(lambda: app.run(SELECTED) == ["needle", "n3"], "the match after")
        desktop.press("shift+F3")
        wait_until(lambda: app.run(SELECTED) == ["needle", "n2"], "the match before")
        desktop.press("ctrl+g")
        wait_until(lambda: app.run(SELECTED) == ["needle", "n3"], "ctrl+g's match")

        desktop.press("Escape", "x")
        self.wait_key_seen(app, "x")
        self.assertEqual(app.run(TYPED), ["x"])

    def test_a_page_that_takes_ctrl_f_keeps_it(self):
        app = self.open(NEEDLES)
        self.prevent(app, "ctrl+f")
        desktop.press("ctrl+f", "q")
        # Had the find bar opened, "q" would have gone to it.
        self.wait_key_seen(app, "q")
        self.assertEqual(app.run(TYPED), ["q"])


class KeysTheWindowLeavesAloneTest(BrowserKeysTestCase):
    def test_developer_tools_and_zoom_keys_open_and_change_nothing(self):
        app = self.open(NEEDLES)
        width = app.run("return document.getElementById('n1').getBoundingClientRect().width;")
        desktop.press("F12", "ctrl+shift+i", "ctrl+shift+j", "ctrl+shift+c", "ctrl+u",
                      "ctrl+plus", "ctrl+minus", "ctrl+equal", "z")
        self.wait_key_seen(app, "z")
        self.assertEqual(desktop.program_windows(), [self.window])
        self.assertEqual(
            app.run("return document.getElementById('n1').getBoundingClientRect().width;"), width)
        self.assertEqual(app.run("return [devicePixelRatio, visualViewport.scale];"), [1, 1])


if __name__ == "__main__":
    unittest.main()
