// The bridge object on the page: its globals and their attributes, the
// callback registry, both transports with the fallback between them, the
// argument encoding, the queue before the transport exists, and the key's
// secrecy.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openContext, sentCommands, startServer, until, waitForCalls } from "./harness.mjs";

const invokeKey = "k3y-Of.Twenty+Chars!";
let browser;
let server;
const pages = { "/": "<!doctype html><p>page</p>" };

before(async () => {
  browser = await launchBrowser();
  server = await startServer(pages);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage(options = {}) {
  const opened = await openContext(browser, { ...options, scriptOptions: { invokeKey, ...options.scriptOptions } });
  const page = await opened.context.newPage();
  const warnings = [];
  page.on("console", (message) => {
    if (message.type() === "warning") {
      warnings.push(message.text());
    }
  });
  await page.goto(server.origin + "/");
  return { ...opened, page, warnings };
}

const members = ["invoke", "transformCallback", "unregisterCallback", "runCallback", "callbacks",
                 "convertFileSrc", "ipc", "postMessage", "metadata", "plugins"];

describe("globals", () => {
  for (const platform of ["windows", "linux"]) {
    test(`${platform}: markers, bridge object and members cannot be replaced`, async () => {
      const { context, page } = await openPage({
        platform,
        scriptOptions: { windowLabel: "main-window", webviewLabel: "main-view" },
      });
      const seen = await page.evaluate((names) => {
        const describe = (target, name) => {
          const d = Object.getOwnPropertyDescriptor(target, name);
          return d && [d.writable, d.enumerable, d.configurable];
        };
        const internals = window.__ZENTARIO_INTERNALS__;
        const originalInvoke = internals.invoke;
        window.isZentarioShell = false;
        window.__ZENTARIO_INTERNALS__ = {};
        internals.invoke = () => "replaced";
        delete internals.invoke;
        window.__ZENTARIO_PATTERN__.pattern = "isolation";
        return {
          shell: [window.isZentarioShell, describe(window, "isZentarioShell")],
          bridge: [window.__ZENTARIO_INTERNALS__ === internals, describe(window, "__ZENTARIO_INTERNALS__")],
          members: names.map((name) => [name, describe(internals, name)]),
          keys: Object.keys(internals),
          invokeKept: internals.invoke === originalInvoke,
          pattern: [JSON.stringify(window.__ZENTARIO_PATTERN__), Object.isFrozen(window.__ZENTARIO_PATTERN__)],
          metadata: internals.metadata,
          path: internals.plugins.path,
          pluginsFrozen: Object.isFrozen(internals.plugins.path),
          assets: [internals.convertFileSrc("/a b/C:\\c#.png"), internals.convertFileSrc("plugin:x|y", "ipc")],
          eventInternals: typeof window.__ZENTARIO_EVENT_PLUGIN_INTERNALS__.unregisterListener,
        };
      }, members);

      const windows = platform === "windows";
      const encoded = "%2Fa%20b%2FC%3A%5Cc%23.png";
      assert.deepEqual(seen, {
        shell: [true, [false, false, false]],
        bridge: [true, [false, false, false]],
        members: members.map((name) => [name, [false, false, false]]),
        keys: [],
        invokeKept: true,
        pattern: ['{"pattern":"brownfield"}', true],
        metadata: {
          currentWindow: { label: "main-window" },
          currentWebview: { windowLabel: "main-window", label: "main-view" },
        },
        path: windows ? { sep: "\\", delimiter: ";" } : { sep: "/", delimiter: ":" },
        pluginsFrozen: true,
        assets: windows ?
          [`http://asset.localhost/${encoded}`, "http://ipc.localhost/plugin%3Ax%7Cy"] :
          [`asset://localhost/${encoded}`, "ipc://localhost/plugin%3Ax%7Cy"],
        eventInternals: "function",
      });
      await context.close();
    });
  }

  test("the invoke key is in no property and in no function's text, yet reaches the host", async () => {
    for (const platform of ["windows", "linux"]) {
      const { context, host, page } = await openPage({ platform });
      const found = await page.evaluate((key) => {
        const hits = [];
        const seen = new Set();
        const visit = (value, path, depth) => {
          if (typeof value === "string") {
            if (value.includes(key)) hits.push(path);
            return;
          }
          if ((typeof value !== "object" && typeof value !== "function") || value === null ||
              seen.has(value) || depth > 4) {
            return;
          }
          seen.add(value);
          if (typeof value === "function" && Function.prototype.toString.call(value).includes(key)) {
            hits.push(path + " (text)");
          }
          if (value instanceof Map) {
            for (const [k, v] of value) visit(v, `${path}.get(${k})`, depth + 1);
          }
          for (const name of Reflect.ownKeys(value)) {
            const d = Object.getOwnPropertyDescriptor(value, name);
            if ("value" in d) visit(d.value, `${path}.${String(name)}`, depth + 1);
            if (d.get) visit(d.get, `${path}.${String(name)} (getter)`, depth + 1);
            if (d.set) visit(d.set, `${path}.${String(name)} (setter)`, depth + 1);
          }
        };
        for (const name of ["__ZENTARIO_INTERNALS__", "__ZENTARIO_EVENT_PLUGIN_INTERNALS__",
                            "__ZENTARIO_PATTERN__", "Notification", "open", "ipc", "fetch"]) {
          visit(window[name], name, 0);
        }
        for (const name of Object.getOwnPropertyNames(window)) {
          const d = Object.getOwnPropertyDescriptor(window, name);
          if (d && typeof d.value === "string" && d.value.includes(key)) hits.push(name);
        }
        return hits;
      }, invokeKey);
      assert.deepEqual(found, []);

      await page.evaluate(() => window.__ZENTARIO_INTERNALS__.invoke("test|echo"));
      assert.equal(host.calls[0].key, invokeKey);
      await context.close();
    }
  });

  test("page code watching Object.prototype never sees the key", async () => {
    for (const platform of ["windows", "linux"]) {
      const { context, page } = await openPage({ platform });
      const stolen = await page.evaluate(async (key) => {
        const seen = [];
        let looking = false;
        const look = (value) => {
          if (looking || window.__testInRig) return;
          looking = true;
          try {
            seen.push(typeof value === "string" ? value : Object.values(value).map(String).join(" "));
          } catch (e) {
            // not readable
          } finally {
            looking = false;
          }
        };
        const names = ["zentario-invoke-key", "__ZENTARIO_INVOKE_KEY__", "toJSON", "__ZENTARIO_TO_IPC_KEY__",
                       "signal", "window", "referrer", "customProtocolIpcBlocked", "options", "payload"];
        for (const name of names) {
          Object.defineProperty(Object.prototype, name, {
            configurable: true,
            get() { look(this); return undefined; },
            set(value) { look(value); look(this); },
          });
        }
        try {
          await window.__ZENTARIO_INTERNALS__.invoke("test|first", { a: 1 }, { headers: { "X-A": "1" } });
          await window.__ZENTARIO_INTERNALS__.invoke("test|second", { b: 2 });
        } finally {
          for (const name of names) delete Object.prototype[name];
        }
        return seen.filter((text) => text.includes(key));
      }, invokeKey);
      assert.deepEqual(stolen, [], platform);
      await context.close();
    }
  });

  // Page code that replaces a built-in after start: every function below is
  // wrapped by one that records what it is given (this, arguments, event
  // details, header lists) and then does its job, so calls still work.
  const replacedBuiltIns = `(() => {
    const key = window.__testKey;
    const realApply = Reflect.apply;
    const realConstruct = Reflect.construct;
    const isView = ArrayBuffer.isView;
    const ownKeys = Reflect.ownKeys;
    const describe = Object.getOwnPropertyDescriptor;
    const detail = describe(CustomEvent.prototype, "detail").get;
    const headerEntries = Headers.prototype.entries;
    const requestHeaders = describe(Request.prototype, "headers").get;
    const isEvent = (v) => { try { realApply(detail, v, []); return true; } catch (e) { return false; } };
    const hits = [];
    let looking = false;
    const visit = (value, depth) => {
      if (typeof value === "string") {
        if (value.includes(key)) hits.push(value.slice(0, 40));
        return;
      }
      if (value === null || typeof value !== "object" || depth > 3 || value === window ||
          isView(value)) {
        return;
      }
      if (isEvent(value)) visit(realApply(detail, value, []), depth + 1);
      try { visit(realApply(requestHeaders, value, []), depth + 1); } catch (e) {}
      try {
        const it = realApply(headerEntries, value, []);
        for (let n = it.next(); !n.done; n = it.next()) visit(n.value[1], depth + 1);
      } catch (e) {}
      let names = [];
      try { names = ownKeys(value); } catch (e) {}
      if (names.length > 64) return;
      for (const name of names) {
        const d = describe(value, name);
        if (d && "value" in d) visit(d.value, depth + 1);
      }
    };
    const look = (self, args) => {
      if (looking || window.__testInRig) return;
      looking = true;
      try {
        visit(self, 0);
        for (let i = 0; i < args.length; i++) visit(args[i], 0);
      } finally {
        looking = false;
      }
    };
    const wrap = (owner, name) => {
      const original = owner[name];
      const replacement = function (...args) {
        look(this, args);
        return new.target ? realConstruct(original, args) : realApply(original, this, args);
      };
      if (typeof original === "function" && original.prototype) replacement.prototype = original.prototype;
      Object.defineProperty(owner, name, { value: replacement, writable: true, configurable: true });
    };
    const watchInstances = (Class) => {
      const real = Function.prototype[Symbol.hasInstance];
      Object.defineProperty(Class, Symbol.hasInstance, {
        configurable: true,
        value(v) { look(this, [v]); return realApply(real, this, [v]); },
      });
    };
    const replacements = [
      [Object, ["assign", "create", "entries", "fromEntries", "keys", "values", "defineProperty", "freeze"]],
      [JSON, ["stringify", "parse"]],
      [Reflect, ["apply", "construct", "getPrototypeOf"]],
      [Function.prototype, ["call", "apply", "bind"]],
      [Promise.prototype, ["then", "catch", "finally"]],
      [Array, ["from", "isArray"]],
      [Array.prototype, ["push", "map", "join", "slice", "concat", "forEach", Symbol.iterator]],
      [String.prototype, ["toLowerCase", "split", "concat", "slice", "replace"]],
      [Map.prototype, ["get", "set", "entries", Symbol.iterator]],
      [Uint8Array, ["from"]],
      [Headers.prototype, ["get", "set", "append", "entries", Symbol.iterator]],
      [EventTarget.prototype, ["dispatchEvent", "addEventListener"]],
      [window, ["fetch", "String", "Map", "Headers", "Request", "Response", "CustomEvent",
                "Uint8Array", "ArrayBuffer", "Promise"]],
    ];
    for (const [owner, names] of replacements) for (const name of names) wrap(owner, name);
    for (const Class of [Map, Uint8Array, ArrayBuffer, Headers, Object, Array, Promise]) watchInstances(Class);
    for (const name of ["zentario-invoke-key", "__ZENTARIO_INVOKE_KEY__", "headers", "body", "method",
                        "detail", "bubbles", "cancelable", "composed"]) {
      Object.defineProperty(Object.prototype, name, {
        configurable: true,
        get() { look(this, []); return undefined; },
        set(value) { look(this, [value]); },
      });
    }
    Object.defineProperty(window, "__testStolen", { value: hits });
  })();`;

  const transports = [
    { name: "scheme transport", options: { platform: "windows" }, sent: "scheme" },
    { name: "message channel", options: { platform: "linux" }, sent: "channel" },
    { name: "message channel after a failed scheme request", options: { platform: "windows", failScheme: true },
      sent: "channel" },
  ];
  for (const t of transports) {
    test(`page code replacing built-ins after start never sees the key: ${t.name}`, async () => {
      const { context, host, page } = await openPage(t.options);
      await page.evaluate((key) => { window.__testKey = key; }, invokeKey);
      await page.evaluate(replacedBuiltIns);
      const answers = await page.evaluate(async () => {
        const internals = window.__ZENTARIO_INTERNALS__;
        return [
          await internals.invoke("test|first", { a: new Map([["m", 1]]), u: new Uint8Array([1]) },
                                 { headers: { "X-A": "1" } }),
          await internals.invoke("test|second", new Uint8Array([7, 8]).buffer,
                                 { headers: new Headers({ "X-B": "2" }) }),
        ];
      });
      const stolen = await page.evaluate(() => window.__testStolen.slice());
      assert.deepEqual(stolen, []);
      assert.deepEqual(answers, [{ a: { m: 1 }, u: [1] }, [7, 8]]);
      assert.ok(host.calls.length >= 2);
      for (const call of host.calls) assert.equal(call.key, invokeKey);
      await context.close();
    });
  }

  test("a call too large for the message channel is refused at once, before it is sent", async () => {
    const { context, host, page } = await openPage({ platform: "linux", scriptOptions: { maxMessageBytes: 1000 } });
    const outcomes = await page.evaluate(async () => {
      const internals = window.__ZENTARIO_INTERNALS__;
      const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ error: String(e) }));
      return [
        await settle(internals.invoke("test|text", { text: "x".repeat(2000) })),
        await settle(internals.invoke("test|bytes", new Uint8Array(600))),
        await settle(internals.invoke("test|small", { text: "x" })),
      ];
    });
    assert.match(outcomes[0].error, /^Error: the call of \d+ bytes is larger than the limit of 1000 bytes$/);
    assert.match(outcomes[1].error, /larger than the limit of 1000 bytes/);
    assert.deepEqual(outcomes[2], { ok: { text: "x" } });
    assert.deepEqual(host.calls.map((c) => c.cmd), ["test|small"]);
    await context.close();
  });

  test("a bridge object that exists already is kept", async () => {
    const { context, page } = await openPage({
      before: ["window.__ZENTARIO_INTERNALS__ = window.__earlier = { own: 1 };"],
    });
    const seen = await page.evaluate(() => [window.__ZENTARIO_INTERNALS__ === window.__earlier,
      window.__ZENTARIO_INTERNALS__.own, typeof window.__ZENTARIO_INTERNALS__.invoke]);
    assert.deepEqual(seen, [true, 1, "function"]);
    assert.deepEqual(await page.evaluate(() => window.__ZENTARIO_INTERNALS__.invoke("test|echo", { a: 1 })), { a: 1 });
    await context.close();
  });
});

describe("callback registry", () => {
  test("ids come from the cryptographic source and never repeat a live id", async () => {
    const { context, page } = await openPage({
      before: [`(() => {
        const draws = [7, 7, 4294967295, 9];
        Crypto.prototype.getRandomValues = function (array) { array[0] = draws.shift(); return array; };
      })();`],
    });
    const ids = await page.evaluate(() => {
      const internals = window.__ZENTARIO_INTERNALS__;
      return [internals.transformCallback(() => {}), internals.transformCallback(() => {}),
              internals.transformCallback(() => {})];
    });
    assert.deepEqual(ids, [7, 4294967295, 9]);
    await context.close();
  });

  test("once-handlers, unregistering, unknown ids and the registry after a call", async () => {
    const { context, page, warnings, host } = await openPage();
    const seen = await page.evaluate(async () => {
      const internals = window.__ZENTARIO_INTERNALS__;
      const runs = [];
      const once = internals.transformCallback((data) => runs.push(["once", data]), true);
      const many = internals.transformCallback((data) => runs.push(["many", data]));
      internals.runCallback(once, 1);
      internals.runCallback(once, 2);
      internals.runCallback(many, 3);
      internals.runCallback(many, 4);
      const listener = internals.transformCallback(() => runs.push(["listener"]));
      window.__ZENTARIO_EVENT_PLUGIN_INTERNALS__.unregisterListener("some-event", listener);
      internals.runCallback(listener, 5);
      internals.unregisterCallback(many);
      const before = internals.callbacks.size;
      const result = await internals.invoke("test|echo", { v: 1 });
      return { runs, once, listener, before, after: internals.callbacks.size, result };
    });
    assert.deepEqual(seen.runs, [["once", 1], ["many", 3], ["many", 4]]);
    assert.equal(seen.before, 0);
    assert.equal(seen.after, 0);
    assert.deepEqual(seen.result, { v: 1 });
    for (const id of [seen.once, seen.listener]) {
      assert.ok(warnings.some((w) => w.includes(`callback id ${id}`) && w.includes("reloaded")), warnings.join("\n"));
    }
    const [call] = host.calls;
    assert.notEqual(call.callback, call.error);
    await context.close();
  });
});

describe("scheme transport", () => {
  test("request: address, method, headers and the caller's own headers", async () => {
    const { context, page, host } = await openPage();
    await page.evaluate(() => window.__ZENTARIO_INTERNALS__.invoke("plugin:app|name", {}, {
      headers: { "Zentario-Channel-Id": "42", "Content-Type": "text/x-mine", "Zentario-Callback": "1" },
    }));
    const [call] = host.calls;
    assert.equal(call.method, "POST");
    assert.equal(call.url, "http://ipc.localhost/plugin%3Aapp%7Cname");
    assert.equal(call.headers["content-type"], "application/json");
    assert.equal(call.headers["zentario-channel-id"], "42");
    assert.equal(call.headers["zentario-invoke-key"], invokeKey);
    assert.match(call.headers["zentario-callback"], /^\d+$/);
    assert.match(call.headers["zentario-error"], /^\d+$/);
    assert.notEqual(call.callback, call.error);
    await context.close();
  });

  // What the host answers, and how the page's promise settles.
  const answers = [
    { name: "ok JSON", reply: { ok: { a: [1] } }, settles: ["fulfilled", { a: [1] }] },
    { name: "error JSON", reply: { error: "Command x not found" }, settles: ["rejected", "Command x not found"] },
    { name: "plain text without outcome", reply: { raw: "missing Origin header", contentType: "text/plain" },
      settles: ["rejected", "missing Origin header"] },
    { name: "plain text, ok", reply: { raw: "fine", contentType: "text/plain", outcome: "ok" },
      settles: ["fulfilled", "fine"] },
    { name: "bytes, ok", reply: { raw: Buffer.from([0, 1, 255]), contentType: "application/octet-stream", outcome: "ok" },
      settles: ["fulfilled", { bytes: [0, 1, 255] }] },
    { name: "type read up to the first comma", reply: { raw: "[2]", contentType: "application/json, text/plain", outcome: "ok" },
      settles: ["fulfilled", [2]] },
  ];
  for (const a of answers) {
    test(`answer: ${a.name}`, async () => {
      const { context, page } = await openPage({ answer: () => a.reply });
      const settled = await page.evaluate(() => window.__ZENTARIO_INTERNALS__.invoke("test|x").then(
          (value) => ["fulfilled", value instanceof ArrayBuffer ? { bytes: [...new Uint8Array(value)] } : value],
          (reason) => ["rejected", reason]));
      assert.deepEqual(settled, a.settles);
      await context.close();
    });
  }
});

describe("argument encoding", () => {
  // args: page expression; json: the JSON value sent; bytes: the raw bytes
  // sent instead (the message channel carries them as an array of numbers).
  const cases = [
    { name: "no arguments", args: "undefined", json: {} },
    { name: "null", args: "null", json: null },
    { name: "Map", args: "({ m: new Map([['a', 1], [2, 'b']]) })", json: { m: { a: 1, 2: "b" } } },
    { name: "nested Uint8Array", args: "({ u: new Uint8Array([1, 2, 255]) })", json: { u: [1, 2, 255] } },
    { name: "nested ArrayBuffer", args: "({ b: new Uint8Array([3, 4]).buffer })", json: { b: [3, 4] } },
    { name: "serialisation method", args: "({ x: { secret: 1, __ZENTARIO_TO_IPC_KEY__() { return 'custom'; } } })",
      json: { x: "custom" } },
    { name: "serialisation method giving a Map of bytes",
      args: "({ x: { __ZENTARIO_TO_IPC_KEY__() { return new Map([['k', new Uint8Array([9])]]); } } })",
      json: { x: { k: [9] } } },
    { name: "nested serialisation method",
      args: "({ a: { __ZENTARIO_TO_IPC_KEY__() { return { inner: { __ZENTARIO_TO_IPC_KEY__() { return 2; } } }; } } })",
      json: { a: { inner: 2 } } },
    { name: "URL", args: "({ url: new URL('https://example.org/a b') })", json: { url: "https://example.org/a%20b" } },
    { name: "ArrayBuffer", args: "new Uint8Array([0, 128, 255]).buffer", bytes: [0, 128, 255] },
    { name: "Uint16Array", args: "new Uint16Array([0x0102])", bytes: [2, 1] },
    { name: "view of part of a buffer", args: "new Uint8Array([1, 2, 3, 4]).subarray(1, 3)", bytes: [2, 3] },
    { name: "DataView", args: "new DataView(new Uint8Array([5, 6, 7]).buffer, 1)", bytes: [6, 7] },
    { name: "array", args: "[1, 2, 300]", bytes: [1, 2, 44] },
  ];

  for (const platform of ["windows", "linux"]) {
    test(`${platform === "windows" ? "scheme transport" : "message channel"}`, async () => {
      const { context, page, host } = await openPage({ platform, answer: () => ({ ok: null }) });
      for (const c of cases) {
        host.calls.length = 0;
        await page.evaluate(`window.__ZENTARIO_INTERNALS__.invoke("test|encode", ${c.args})`);
        const [call] = host.calls;
        if (platform === "windows") {
          assert.equal(call.contentType, c.bytes ? "application/octet-stream" : "application/json", c.name);
        }
        assert.deepEqual(call.payload, c.bytes ?? c.json, c.name);
      }
      await context.close();
    });
  }
});

describe("fallback to the message channel", () => {
  const variants = [
    { name: "ipc:// cannot be fetched (Linux form)", options: { platform: "linux" } },
    { name: "the scheme request fails (Windows form)", options: { platform: "windows", failScheme: true } },
  ];
  for (const v of variants) {
    test(v.name, async () => {
      const { context, page, host, warnings } = await openPage(v.options);
      const results = await page.evaluate(async () => {
        const internals = window.__ZENTARIO_INTERNALS__;
        const first = await internals.invoke("test|first", { n: 1 }, { headers: { "Zentario-Channel-Id": "3" } });
        const second = await internals.invoke("test|second", new Uint8Array([1, 2]).buffer);
        return [first, second];
      });
      assert.deepEqual(results, [{ n: 1 }, [1, 2]]);

      // One scheme attempt in the whole document, then only the channel.
      const sent = await page.evaluate(() => window.__testSent.map((s) => s.transport));
      assert.deepEqual(sent, ["scheme", "channel", "channel"]);
      assert.equal(warnings.filter((w) => w.includes("custom-scheme transport failed")).length, 1);

      assert.deepEqual(host.calls.map((c) => c.transport), ["channel", "channel"]);
      const [first, second] = host.calls.map((c) => c.message);
      assert.deepEqual(Object.keys(first).sort(),
                       ["__ZENTARIO_INVOKE_KEY__", "callback", "cmd", "error", "options", "payload"]);
      assert.equal(first.__ZENTARIO_INVOKE_KEY__, invokeKey);
      assert.equal(first.cmd, "test|first");
      assert.deepEqual(first.options, { headers: { "zentario-channel-id": "3" }, customProtocolIpcBlocked: true });
      assert.deepEqual(second.options, { customProtocolIpcBlocked: true });
      assert.deepEqual(second.payload, [1, 2]);
      await context.close();
    });
  }
});

describe("before the transport exists", () => {
  test("calls wait and go out in call order once it is there; one that cannot be sent fails alone", async () => {
    // A bridge object whose transport appears only when the test says so.
    const { context, page, host } = await openPage({
      before: [`(() => {
        const internals = {};
        let transport;
        let checks = 0;  // how often the bridge has looked for the transport
        Object.defineProperty(internals, "ipc", { get: () => { checks += 1; return transport; }, configurable: false });
        window.__ZENTARIO_INTERNALS__ = internals;
        window.__transportChecks = () => checks;
        window.__installTransport = () => { transport = (message) => internals.postMessage(message); };
      })();`],
    });
    await page.evaluate(() => {
      const internals = window.__ZENTARIO_INTERNALS__;
      const payloads = { a: "a", b: { big: 1n }, c: "c" };
      window.__results = Promise.allSettled(Object.entries(payloads).map(
          ([name, payload]) => internals.invoke("test|" + name, payload)));
      window.__checksBefore = window.__transportChecks();
    });
    // Several checks of the transport pass without it.
    await page.waitForFunction(() => window.__transportChecks() >= window.__checksBefore + 3);
    assert.deepEqual(await sentCommands(page.mainFrame()), []);

    const results = await page.evaluate(async () => {
      const internals = window.__ZENTARIO_INTERNALS__;
      window.__installTransport();
      const late = internals.invoke("test|d", "d");
      const [settled, last] = await Promise.all([window.__results, late]);
      return [settled.map((s) => s.value ?? s.reason.constructor.name), last, internals.callbacks.size];
    });
    assert.deepEqual(results, [["a", "TypeError", "c"], "d", 0]);
    assert.deepEqual(await sentCommands(page.mainFrame()), ["test|a", "test|c", "test|d"]);
    assert.equal(host.calls.length, 3);
    await context.close();
  });
});
