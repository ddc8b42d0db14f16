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

The yardstick runs twice: with the program's bridge scripts in the page (the
same invoke, so only the host side differs: the goal's comparison), and with
a bare fetch to its scheme (what the page side of the protocol costs on top).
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


def measure(command, address, cert, results, folder):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"),
               ZENTARIO_BENCH_TRUST_CERT=cert, NO_AT_BRIDGE="1")
    process = subprocess.Popen(command + [address], env=env, start_new_session=True,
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
    program = Path(args.program).name
    same_page = "minimal, same page scripts"
    bare = "minimal, bare fetch"
    commands = {
        program: [args.program],
        same_page: [args.reference, "--page-scripts"],
        bare: [args.reference],
    }
    samples = {name: [] for name in commands}
    with tempfile.TemporaryDirectory(prefix="bridge-bench-") as folder:
        for run in range(args.runs):
            # Every other round in reverse order, so that no program always
            # runs first on a machine that speeds up or slows down.
            order = list(commands) if run % 2 == 0 else list(reversed(commands))
            for name in order:
                result = measure(commands[name], address, args.cert, results, folder)
                if "error" in result:
                    raise SystemExit(f"{name}: {result['error']}")
                samples[name].append(result)
    httpd.shutdown()

    print("round trips/s per round: " + "; ".join(
        f"{name} " + " ".join(f"{s['round_trips_per_second']:.0f}" for s in samples[name])
        for name in commands))
    print(f"page: {address}, {args.runs} runs per program, medians")
    print(f"{'program':<28}" + "".join(f"{label:>18}" for _, label, _ in METRICS))
    medians = {}
    for name in commands:
        medians[name] = {m: statistics.median(s[m] for s in samples[name]) for m, _, _ in METRICS}
        print(f"{name:<28}" +
              "".join(f"{fmt.format(medians[name][m]):>18}" for m, _, fmt in METRICS))

    # Compares runs of the same round, made close together in time, on a
    # machine whose speed drifts between rounds.
    def ratio(other):
        return statistics.median(
            mine["round_trips_per_second"] / theirs["round_trips_per_second"]
            for mine, theirs in zip(samples[program], samples[other]))

    print(f"{program} vs {same_page}: round trips {ratio(same_page):.2f}x "
          "(median of per-round ratios; goal: at least 0.90x)")
    print(f"{program} vs {bare}: round trips {ratio(bare):.2f}x")


if __name__ == "__main__":
    main()
