#!/usr/bin/env python3
"""The demo of the hosted web application, served over HTTPS.

Serves this folder on https://app.localhost:8443/ and a small stand-in for the
Supabase project hosts on https://<project>.supabase.localhost:8443/. The
certificate is self-signed, made with openssl on first run into demo/.certs/
(names app.localhost and *.supabase.localhost); the demo build of the program
trusts exactly that certificate for exactly the application host.

Usage: server.py [--port 8443] [--make-cert] [--ready-file PATH]
  --make-cert   only make the certificate (if missing) and exit
  --ready-file  write a line to PATH when the demo page reports it has loaded
"""
import argparse
import http.server
import os
import ssl
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CERTS = HERE / ".certs"
CERT = CERTS / "demo.crt"
KEY = CERTS / "demo.key"
APP_HOST = "app.localhost"
SUPABASE_SUFFIX = ".supabase.localhost"

SUPABASE_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Supabase stand-in</title>
<style>body{font:16px system-ui,sans-serif;margin:3rem;color:#1e293b}
code{background:#e2e8f0;padding:.1rem .3rem;border-radius:4px}</style></head>
<body><h1>Supabase project host (demo stand-in)</h1>
<p>This page is served for <code>{host}</code>. In the real product these hosts
run the application's sign-in and back end; the window may show them.</p>
<p><a href="https://app.localhost:{port}/">Back to the application</a></p>
</body></html>
"""


def make_certificate():
    if CERT.exists() and KEY.exists():
        return
    CERTS.mkdir(exist_ok=True)
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "825",
         "-keyout", str(KEY), "-out", str(CERT), "-subj", "/CN=app.localhost",
         "-addext", "subjectAltName=DNS:app.localhost,DNS:*.supabase.localhost",
         "-addext", "basicConstraints=critical,CA:FALSE",
         "-addext", "extendedKeyUsage=serverAuth"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(KEY, 0o600)
    print(f"demo: made the certificate {CERT}", flush=True)


class DemoHandler(http.server.SimpleHTTPRequestHandler):
    ready_file = None
    port = 8443

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(HERE / "site"), **kwargs)

    def host_name(self):
        return (self.headers.get("Host") or "").rsplit(":", 1)[0].lower()

    def do_GET(self):
        host = self.host_name()
        if host.endswith(SUPABASE_SUFFIX):
            self.send_text(200, "text/html; charset=utf-8",
                           SUPABASE_PAGE.replace("{host}", host).replace("{port}", str(self.port)))
            return
        if host not in (APP_HOST, "localhost", "127.0.0.1"):
            self.send_text(421, "text/plain; charset=utf-8", "unknown host\n")
            return
        if self.path == "/ready":
            if self.ready_file:
                with open(self.ready_file, "a", encoding="utf-8") as f:
                    f.write("ready\n")
            self.send_text(204, "text/plain", "")
            return
        super().do_GET()

    def send_text(self, status, content_type, text):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD" and body:
            self.wfile.write(body)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        sys.stderr.write("demo: %s %s\n" % (self.host_name() or "-", fmt % args))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8443)
    parser.add_argument("--make-cert", action="store_true")
    parser.add_argument("--ready-file")
    args = parser.parse_args()

    make_certificate()
    if args.make_cert:
        return
    DemoHandler.ready_file = args.ready_file
    DemoHandler.port = args.port
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), DemoHandler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"demo: serving https://{APP_HOST}:{args.port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
