"""An address handed to the user's browser carries the desktop's activation
token, so the browser may come forward over the window: the handler (a
recorder with StartupNotify, as browsers' desktop entries have it) is
started with the startup id of the display's launch context."""

import os
import unittest

from harness import APP, OTHER, ProgramTestCase, page, wait_until

OUTSIDE = f"https://{OTHER}/outside"


class OpenerActivationTest(ProgramTestCase):
    def _environment(self):
        env = super()._environment()
        self.tokens_file = os.path.join(self.folder, "tokens.txt")
        recorder = os.path.join(self.folder, "token-recorder.sh")
        with open(recorder, "w") as f:
            f.write("#!/bin/sh\n"
                    f'printf "%s DESKTOP_STARTUP_ID=%s\\n" "$1" "$DESKTOP_STARTUP_ID" '
                    f'>> "{self.tokens_file}"\n')
        os.chmod(recorder, 0o755)
        applications = os.path.join(env["XDG_DATA_HOME"], "applications")
        with open(os.path.join(applications, "token-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Token recorder\nNoDisplay=true\n"
                    f"Exec={recorder} %u\nStartupNotify=true\n"
                    "MimeType=x-scheme-handler/https;\n")
        defaults = os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list")
        with open(defaults) as f:
            lines = f.read().replace("x-scheme-handler/https=recorder.desktop",
                                     "x-scheme-handler/https=token-recorder.desktop")
        with open(defaults, "w") as f:
            f.write(lines)
        return env

    def recorded_tokens(self):
        try:
            with open(self.tokens_file) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def test_a_link_handed_to_the_browser_starts_it_with_a_startup_id(self):
        self.serve(APP + "/", page(f'<a id="outside" href="{OUTSIDE}">outside</a>'))
        app = self.start_program()
        app.wait_loaded()
        app.run("document.getElementById('outside').click(); return null;")
        line = wait_until(lambda: next((l for l in self.recorded_tokens()
                                        if l.startswith(OUTSIDE + " ")), None),
                          "the browser to be started")
        token = line.split("DESKTOP_STARTUP_ID=", 1)[1]
        # An X11 startup id: the program's own, with the time of the display.
        self.assertIn("_TIME", token)


if __name__ == "__main__":
    unittest.main()
