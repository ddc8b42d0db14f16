// The bridge benchmark's page: the same calls through the program's bridge
// object; in the minimal program through the same bridge scripts, or, when it
// runs without them, straight to its custom scheme. Posts the figures to the
// bench's server at /result.
(async function () {
  const ROUNDS = 2000;
  const WARM_UP = 200;
  const LARGE_ROUNDS = 15;
  const SETTLE_MS = 3000;
  const MEGABYTE = "x".repeat(1 << 20);
  const bridge = window.__ZENTARIO_INTERNALS__;

  let small;
  let largeArgument;
  let largeMessage;
  if (bridge) {
    small = () => bridge.invoke("plugin:app|name");
    // An event nobody listens to: the host reads and parses the argument only.
    largeArgument = () => bridge.invoke("plugin:event|emit", { event: "bench-unheard", payload: MEGABYTE });
  }
  if (bridge && window.__ZENTARIO_BENCH_MINIMAL__) {
    // The minimal program with the bridge's page scripts: the same invoke,
    // a host that answers at once ("echo" sends the call's body back).
    largeMessage = () => bridge.invoke("echo", { payload: MEGABYTE });
  } else if (bridge) {
    let heard = null;
    let listening = null;
    // The host sends the 1 MB payload back over the listener's channel. The
    // listener is registered at first use, so that the small round trips run
    // on the same page state as in the minimal program.
    largeMessage = async () => {
      if (!listening) {
        const handler = bridge.transformCallback(() => heard && heard());
        listening = bridge.invoke("plugin:event|listen", {
          event: "bench-heard",
          target: { kind: "Any" },
          handler: "__CHANNEL__:" + handler,
        });
      }
      await listening;
      return new Promise((resolve, reject) => {
        heard = resolve;
        bridge.invoke("plugin:event|emit", { event: "bench-heard", payload: MEGABYTE }).catch(reject);
      });
    };
  } else {
    const post = (command, body) =>
      fetch("ipc://localhost/" + encodeURIComponent(command), {
        method: "POST",
        body,
        // The header set the bridge's own requests carry.
        headers: {
          "Content-Type": "application/json",
          "Zentario-Callback": "1",
          "Zentario-Error": "2",
          "Zentario-Invoke-Key": "bench",
        },
      }).then((answer) => answer.arrayBuffer());
    small = () => post("plugin:app|name", "{}");
    largeArgument = () => post("plugin:event|emit", JSON.stringify({ event: "bench-unheard", payload: MEGABYTE }));
    // The minimal program answers "echo" with the body it was sent.
    largeMessage = () => post("echo", JSON.stringify({ payload: MEGABYTE }));
  }

  const result = {};
  try {
    // Measures the steady state: start-up work of the engine and the program
    // (their own benchmark covers it) settles first.
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    for (let i = 0; i < WARM_UP; ++i) await small();
    const latencies = [];
    const started = performance.now();
    for (let i = 0; i < ROUNDS; ++i) {
      const t = performance.now();
      await small();
      latencies.push(performance.now() - t);
    }
    const elapsed = (performance.now() - started) / 1000;
    latencies.sort((a, b) => a - b);
    result.round_trips_per_second = ROUNDS / elapsed;
    result.median_ms = latencies[Math.floor(ROUNDS / 2)];
    result.p99_ms = latencies[Math.floor(ROUNDS * 0.99)];
    for (const [name, run] of [["argument_mb_per_second", largeArgument], ["message_mb_per_second", largeMessage]]) {
      await run();
      const t = performance.now();
      for (let i = 0; i < LARGE_ROUNDS; ++i) await run();
      result[name] = LARGE_ROUNDS / ((performance.now() - t) / 1000);
    }
  } catch (error) {
    result.error = String(error);
  }
  await fetch("/result", { method: "POST", body: JSON.stringify(result) });
})();
