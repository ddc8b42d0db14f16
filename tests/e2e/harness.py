"""Runs the test build of the program against pages served by the test itself.

Every test gets its own HTTPS server on 127.0.0.1 (one certificate for all
the hosts it plays), a private session bus, a fresh home folder whose default
handler for http, https, mailto and tel is a recording script, and its own
run of the program. Pages load a small driver that fetches scripts from the
server and posts their results back, so a test can act inside a page and
wait for what the page saw.
"""

import json
import os
import queue
import shutil
import signal
import ssl
import subprocess
import tempfile
import textwrap
import threading
import time
import unittest
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PROGRAM = os.environ.get("ZENTARIO_E2E_PROGRAM", "")
CERTIFICATE = os.environ.get("ZENTARIO_E2E_CERT", "")
KEY = os.environ.get("ZENTARIO_E2E_KEY", "")
PORT = int(os.environ.get("ZENTARIO_E2E_PORT", "9443"))
NOTIFICATION_SERVER = os.environ.get("ZENTARIO_E2E_NOTIFICATION_SERVER", "")
DESKTOP_LAUNCHER = os.environ.get("ZENTARIO_E2E_DESKTOP_LAUNCHER", "")

APP = f"app.localhost:{PORT}"
SUPABASE = f"x.supabase.localhost:{PORT}"
OTHER = f"other.localhost:{PORT}"
# Any local server may answer for the internal host's name.
INTERNAL = f"zentario.localhost:{PORT}"

# Only a guard against a hung run; no test depends on how fast anything is.
HANG_GUARD_SECONDS = 120

NOT_ALLOWED_NAME = "Command plugin:app|name not allowed by ACL"

# Polls the server for scripts to run and posts back what they resolve to.
DRIVER = textwrap.dedent("""
    <script>
    (function () {
      const self = location.host + location.pathname;
      const post = (path, value) => fetch(path + '?page=' + encodeURIComponent(self),
          {method: 'POST', body: JSON.stringify(value)});
      window.report = (value) => post('/report', value);
      async function loop() {
        for (;;) {
          let script;
          try {
            const answer = await fetch('/command?page=' + encodeURIComponent(self));
            if (answer.status !== 200) continue;
            script = await answer.text();
          } catch (e) {
            await new Promise((r) => setTimeout(r, 200));
            continue;
          }
          let outcome;
          try {
            const run = new Function('return (async () => {' + script + '})()');
            outcome = {value: await run()};
          } catch (e) {
            outcome = {error: String(e)};
          }
          await post('/result', outcome);
          // An action that stops the page's requests (a navigation, a
          // download) runs once its script's result is with the test.
          const then = window.__afterResult;
          window.__afterResult = null;
          if (then) then();
        }
      }
      addEventListener('load', () => { post('/ready', location.href); loop(); });
    })();
    </script>
    """)


# Registers an "actionPerformed" listener for the page's notifications whose
# messages go to window.report.
LISTEN_FOR_CLICKS = """
const internals = window.__ZENTARIO_INTERNALS__;
const id = internals.transformCallback((data) => window.report(data.message));
return internals.invoke('plugin:notification|register_listener',
                        {event: 'actionPerformed', handler: '__CHANNEL__:' + id});
"""


def page(body="", head=""):
    return (f"<!doctype html><html><head><meta charset='utf-8'>{head}{DRIVER}</head>"
            f"<body>{body}</body></html>")


# A page policy under which the scheme transport's requests are refused, so
# the page's calls fall back to the message channel.
NO_SCHEME_REQUESTS = "<meta http-equiv='Content-Security-Policy' content=\"connect-src 'self'\">"


def wait_until(condition, what):
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"gave up waiting for {what}")


class ServedFile:
    """A file the server answers with its own headers (not stored by the
    engine unless they say otherwise). With a gate, the
    first half goes out at once and the rest once the test sets the gate;
    cut, the connection ends after the first half."""

    def __init__(self, body, headers=(), gate=None, cut=False):
        self.body = body
        self.headers = list(headers)
        self.gate = gate
        self.cut = cut

    def send(self, handler):
        handler.send_response(200)
        for name, value in self.headers:
            handler.send_header(name, value)
        handler.send_header("Content-Length", str(len(self.body)))
        if not any(name.lower() == "cache-control" for name, _ in self.headers):
            handler.send_header("Cache-Control", "no-store")
        handler.end_headers()
        half = len(self.body) // 2 if self.gate or self.cut else len(self.body)
        handler.wfile.write(self.body[:half])
        handler.wfile.flush()
        if self.cut:
            handler.close_connection = True
            return
        if self.gate:
            self.gate.wait(HANG_GUARD_SECONDS)
            handler.wfile.write(self.body[half:])


class TestServer:
    """HTTPS server for every test host; records the requests it sees."""

    def __init__(self, port=PORT, tls=True, certificate=None, key=None):
        self.pages = {}  # "host:port/path" -> html
        self.files = {}  # "host:port/path" -> ServedFile
        self.requests = []  # "host:port/path" of every GET
        self.request_headers = {}  # "host:port/path" -> the headers of its last GET
        self.lock = threading.Lock()
        self.commands = {}  # page -> queue of scripts
        self.results = {}  # page -> queue of outcomes
        self.reports = {}  # page -> queue of reported values
        self.ready = {}  # page -> queue of addresses, one per load
        self.polls = {}  # page -> start times of the command polls being held
        server = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _split(self):
                parts = urllib.parse.urlsplit(self.path)
                query = urllib.parse.parse_qs(parts.query)
                return parts.path, query.get("page", [""])[0]

            def _answer(self, status, body=b"", content_type="text/plain"):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                path, name = self._split()
                if path == "/command":
                    started = time.monotonic()
                    with server.lock:
                        server.polls.setdefault(name, []).append(started)
                    try:
                        script = server.queue(server.commands, name).get(timeout=10)
                    except queue.Empty:
                        script = None
                    finally:
                        with server.lock:
                            server.polls[name].remove(started)
                    if script is None:
                        self._answer(204)
                    else:
                        self._answer(200, script.encode())
                    return
                key = self.headers.get("Host", "") + path
                with server.lock:
                    server.requests.append(key)
                    server.request_headers[key] = dict(self.headers.items())
                    html = server.pages.get(key)
                    served = server.files.get(key)
                if served is not None:
                    served.send(self)
                    return
                if html is None:
                    self._answer(404, b"not here")
                else:
                    self._answer(200, html.encode(), "text/html; charset=utf-8")

            def do_POST(self):
                path, name = self._split()
                length = int(self.headers.get("Content-Length", "0"))
                value = json.loads(self.rfile.read(length) or b"null")
                target = {"/result": server.results, "/report": server.reports,
                          "/ready": server.ready}.get(path)
                if target is None:
                    self._answer(404)
                    return
                server.queue(target, name).put(value)
                self._answer(204)

        self.httpd = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.httpd.daemon_threads = True
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(certificate or CERTIFICATE, key or KEY)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def queue(self, table, name):
        with self.lock:
            return table.setdefault(name, queue.Queue())

    def requested(self, key):
        with self.lock:
            return key in self.requests

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Page:
    """One document of the test server, driven from the test."""

    def __init__(self, server, name):
        self.server = server
        self.name = name

    def wait_loaded(self):
        return self._next(self.server.ready, "the page at " + self.name)

    def run(self, script):
        """Runs the body of an async function in the page; returns its result."""
        self.server.queue(self.server.commands, self.name).put(script)
        outcome = self._next(self.server.results, "a result from " + self.name)
        if "error" in outcome:
            raise AssertionError(f"script failed in {self.name}: {outcome['error']}")
        return outcome.get("value")

    def act(self, action):
        """Runs `action` (script statements) in the page once the page has
        had the answer to this call's own result. For actions that stop the
        page's requests (a navigation, a download), which would otherwise
        take the result with them."""
        self.run(f"window.__afterResult = () => {{ {action} }}; return null;")

    def wait_polling_since(self, moment):
        """Waits until every command poll the page holds began after `moment`.

        A page whose requests were stopped (a cancelled navigation does that)
        leaves its earlier poll behind on the server; a script handed to that
        one would never arrive.
        """
        def fresh():
            with self.server.lock:
                polls = self.server.polls.get(self.name, [])
                return bool(polls) and min(polls) > moment
        wait_until(fresh, f"{self.name} to poll again")

    def start(self, script):
        """Runs a script that ends the page (a navigation); no result comes back."""
        self.server.queue(self.server.commands, self.name).put(script)

    def next_report(self):
        return self._next(self.server.reports, "a report from " + self.name)

    def _next(self, table, what):
        try:
            return self.server.queue(table, self.name).get(timeout=HANG_GUARD_SECONDS)
        except queue.Empty:
            raise AssertionError(f"gave up waiting for {what}") from None


class ProgramTestCase(unittest.TestCase):
    """Starts the server, the bus and the program; tears all down after."""

    notification_server = False
    notification_server_options = ()  # see tests/notifications/fake_notification_server.cpp
    # Put before every command of the user's session (the bus, the
    # notification server, the program), to run them as another user.
    session_command_prefix = ()

    def setUp(self):
        if not PROGRAM:
            self.skipTest("ZENTARIO_E2E_PROGRAM is not set")
        self.folder = tempfile.mkdtemp(prefix="zentario-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.env = self._environment()
        self.server = TestServer()
        self.addCleanup(self.server.close)
        self._start_bus()
        self.program = None

    # -- the user's session ------------------------------------------------
    def _environment(self):
        home = os.path.join(self.folder, "home")
        data = os.path.join(home, ".local", "share")
        config = os.path.join(home, ".config")
        applications = os.path.join(data, "applications")
        os.makedirs(applications)
        os.makedirs(config)
        os.makedirs(os.path.join(home, ".cache"))
        self.recorded_file = os.path.join(self.folder, "recorded.txt")
        recorder = os.path.join(self.folder, "recorder.sh")
        with open(recorder, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.recorded_file}"\n')
        os.chmod(recorder, 0o755)
        schemes = ["http", "https", "mailto", "tel"]
        with open(os.path.join(applications, "recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                    f"Exec={recorder} %u\n"
                    "MimeType=" + "".join(f"x-scheme-handler/{s};" for s in schemes) + "\n")
        defaults = "".join(f"x-scheme-handler/{s}=recorder.desktop\n" for s in schemes)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + defaults)
        env = dict(os.environ)
        env.update(HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config,
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=self.folder, NO_AT_BRIDGE="1")
        env.pop("BROWSER", None)
        return env

    def _start_bus(self):
        bus = subprocess.Popen([*self.session_command_prefix, "dbus-daemon", "--session",
                                "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True, env=self.env)
        self.addCleanup(self._stop, bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        if self.notification_server:
            self.notifications = subprocess.Popen(
                [*self.session_command_prefix, NOTIFICATION_SERVER,
                 *self.notification_server_options],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                text=True, env=self.env)
            self.addCleanup(self._stop, self.notifications)
            self.assertEqual(self.notifications.stdout.readline().strip(), "ready")

    # -- the notification server (notification_server = True) --------------
    def next_notify(self):
        """(id, Notify arguments in GVariant text) of the server's next Notify."""
        for line in iter(self.notifications.stdout.readline, ""):
            if line.startswith("notify "):
                _, number, arguments = line.rstrip("\n").split(" ", 2)
                return int(number), arguments
        raise AssertionError("the notification server stopped")

    def server_command(self, line):
        self.notifications.stdin.write(line + "\n")
        self.notifications.stdin.flush()
        for answer in iter(self.notifications.stdout.readline, ""):
            if answer.strip() == "done":
                return
        raise AssertionError("the notification server stopped")

    # -- the desktop's launcher (tests/e2e/desktop_launcher.cpp) ---------------
    def start_launcher(self, *arguments):
        """A client of the display that hands out activation tokens (and with
        "--window TITLE" shows another program's window)."""
        launcher = subprocess.Popen([*self.session_command_prefix, DESKTOP_LAUNCHER, *arguments],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                    env=self.env)
        self.addCleanup(self._stop, launcher)
        self.assertEqual(launcher.stdout.readline().strip(), "ready")
        return launcher

    @staticmethod
    def token_from(launcher):
        """A fresh activation token, as the desktop gives one for a user's action."""
        launcher.stdin.write("\n")
        launcher.stdin.flush()
        line = launcher.stdout.readline().strip()
        assert line.startswith("token "), line
        return line[len("token "):]

    @staticmethod
    def _stop(process):
        for stream in (process.stdin, process.stdout):
            if stream:
                stream.close()
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # -- the program ---------------------------------------------------------
    def start_program(self, env=None, log=None):
        """Runs the program; it opens https://app.localhost:PORT/ at once."""
        self.start_process(env, log)
        return self.page(APP + "/")

    def start_process(self, env=None, log=None):
        """Runs one more copy of the program (with `env` over the test's own);
        its standard error goes to the file `log` when given."""
        with self.server.lock:
            self.server.pages.setdefault(APP + "/", page())
        errors = open(log, "w") if log else None
        process = subprocess.Popen([*self.session_command_prefix, PROGRAM],
                                   env=dict(self.env, **(env or {})),
                                   start_new_session=True, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        if errors:
            errors.close()
        self.addCleanup(self._stop_program, process)
        self.program = process
        return process

    @staticmethod
    def _stop_program(program):
        # The engine's helper processes share the program's process group.
        if program.poll() is None:
            os.killpg(program.pid, signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()
        try:
            os.killpg(program.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def wait_exit(self, program):
        """The program's exit status, once it has ended by itself."""
        try:
            return program.wait(timeout=HANG_GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError("gave up waiting for the program to end") from None

    def page(self, name):
        return Page(self.server, name)

    def serve(self, name, html):
        with self.server.lock:
            self.server.pages[name] = html

    def serve_file(self, name, served):
        with self.server.lock:
            self.server.files[name] = served

    def recorded(self):
        try:
            with open(self.recorded_file) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_recorded(self, address):
        wait_until(lambda: address in self.recorded(), f"{address} to reach the handler")
