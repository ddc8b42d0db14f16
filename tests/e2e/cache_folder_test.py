"""The engine's disk cache in a real start: under $XDG_CACHE_HOME, named by
the application identifier, and moved there once from the profile folder,
where earlier versions kept it, still in use after the move."""

import os
import shutil
import time
import unittest

from harness import APP, ProgramTestCase, ServedFile, page, wait_until

IDENTIFIER = "ai.zentario.desktop.e2e"
SCRIPT = b"window.cachedScriptRan = true;"


def stored_resources(cache):
    """The engine's stored responses (its record files) under `cache`."""
    return [os.path.join(root, name) for root, _, files in os.walk(cache)
            for name in files if f"{os.sep}Records{os.sep}" in root]


class CacheFolderTest(ProgramTestCase):
    def test_the_cache_is_in_the_cache_home_and_moves_there_once(self):
        profile = os.path.join(self.env["XDG_DATA_HOME"], IDENTIFIER)
        cache = os.path.join(self.env["XDG_CACHE_HOME"], IDENTIFIER)
        self.serve_file(APP + "/cached.js", ServedFile(
            SCRIPT, [("Content-Type", "text/javascript"), ("Cache-Control", "max-age=86400")]))
        self.serve(APP + "/", page(head="<script src='/cached.js'></script>"))

        app = self.start_program()
        app.wait_loaded()
        self.assertTrue(app.run("return window.cachedScriptRan === true;"))
        wait_until(lambda: stored_resources(cache), "the engine to store the script")
        self.assertTrue(os.path.isdir(os.path.join(profile, "data")), os.listdir(profile))
        self.assertFalse(os.path.exists(os.path.join(profile, "cache")))
        self._stop_program(self.program)

        # The layout of version 1.0.1: the same cache inside the profile.
        shutil.move(cache, os.path.join(profile, "cache"))
        restarted = time.monotonic()
        app = self.start_program()
        app.wait_loaded()
        # The first program's page left its command poll behind.
        app.wait_polling_since(restarted)
        self.assertTrue(app.run("return window.cachedScriptRan === true;"))
        self.assertFalse(os.path.exists(os.path.join(profile, "cache")))
        self.assertTrue(stored_resources(cache))
        # Answered from the moved cache: the server saw the script once.
        with self.server.lock:
            self.assertEqual(self.server.requests.count(APP + "/cached.js"), 1)
            self.assertEqual(self.server.requests.count(APP + "/"), 2)


if __name__ == "__main__":
    unittest.main()
