#!/usr/bin/env python3
"""Page-to-host round trips in a real window, the program against a yardstick.

Usage (under a display, e.g. xvfb-run -a):
  bridge_window_bench.py [--runs N] [--port 8443] [--cert C --key K] PROGRAM REFERENCE

Serves bench_page.js in a page at https://app.localhost:PORT/ (the demo build's
address; the certificate defaults to the demo's), starts each program in turn
on it, and prints the medians over the runs: small invokes per second with
their median and 99th-percentile latency, and 1 MB argument and 1 MB channel
message throughput, then the program's round trips as a share of the
yardstick's.
"""

import argparse
import json
import os
import queue
import signal
import ssl
import statistics
import subprocess
import tempfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
import threading

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
METRICS = [
    ("round_trips_per_second", "round trips/s", "{:.0f}"),
    ("median_ms", "median ms", "{:.3f}"),
    ("p99_ms", "p99 ms", "{:.3f}"),
    ("argument_mb_per_second", "1 MB argument/s", "{:.1f}"),
    ("message_mb_per_second", "1 MB message/s", "{:.1f}"),
]


def serve(port, cert, key, results):
    page = ("<!doctype html><html><head><meta charset='utf-8'><title>Bridge bench</title></head>"
            "<body><h1>Bridge bench</h1><script>" + (HERE / "bench_page.js").read_text() +
            "</script></body></html>").encode()

    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            body = page if self.path == "/" else b""
            self.send_response(200 if body else 404)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            data = self.rfile.read(length)
            self.send_response(204)
            self.end_headers()
            if self.path == "/result":
                results.put(json.loads(data))

    httpd = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def measure(program, address, cert, results, folder):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"),
               ZENTARIO_BENCH_TRUST_CERT=cert, NO_AT_BRIDGE="1")
    process = subprocess.Popen([program, address], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return results.get(timeout=600)
    except queue.Empty:
        return {"error": "the page sent no result"}
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--port", type=int, default=8443)
    parser.add_argument("--cert", default=str(ROOT / "demo/.certs/demo.crt"))
    parser.add_argument("--key", default=str(ROOT / "demo/.certs/demo.key"))
    parser.add_argument("program")
    parser.add_argument("reference")
    args = parser.parse_args()

    results = queue.Queue()
    httpd = serve(args.port, args.cert, args.key, results)
    address = f"https://app.localhost:{args.port}/"
    programs = [args.program, args.reference]
    samples = {p: [] for p in programs}
    with tempfile.TemporaryDirectory(prefix="bridge-bench-") as folder:
        for run in range(args.runs):
            for program in programs:
                result = measure(program, address, args.cert, results, folder)
                if "error" in result:
                    raise SystemExit(f"{program}: {result['error']}")
                samples[program].append(result)
    httpd.shutdown()

    print(f"page: {address}, {args.runs} runs per program, medians")
    print(f"{'program':<28}" + "".join(f"{label:>18}" for _, label, _ in METRICS))
    medians = {}
    for program in programs:
        medians[program] = {m: statistics.median(s[m] for s in samples[program]) for m, _, _ in METRICS}
        print(f"{Path(program).name:<28}" +
              "".join(f"{fmt.format(medians[program][m]):>18}" for m, _, fmt in METRICS))
    ratio = (medians[args.program]["round_trips_per_second"] /
             medians[args.reference]["round_trips_per_second"])
    print(f"{Path(args.program).name} vs {Path(args.reference).name}: round trips {ratio:.2f}x")


if __name__ == "__main__":
    main()
