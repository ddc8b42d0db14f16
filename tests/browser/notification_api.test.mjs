// The page-side Notification replacement, against a fake notification
// service that checks the options record's types like the real one.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { fill, readScript, wrapModuleScript } from "./scripts.mjs";
import { defaultAnswer, launchBrowser, openContext, sentCommands, startServer, until, waitForCalls } from "./harness.mjs";

let browser;
let server;
const pages = {
  "/": `<!doctype html><script>
    window.atFirstScript = [Notification.permission, typeof Notification, Notification.length];
  </script>`,
};

before(async () => {
  browser = await launchBrowser();
  server = await startServer(pages);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// The service's own check of the record: a text title, a boolean "silent".
function serviceAnswer(call) {
  if (call.cmd === "plugin:notification|notify") {
    const options = call.payload.options;
    if (options === null || typeof options !== "object" || Array.isArray(options)) {
      return { error: "invalid args `options` for command `notify`: not a record" };
    }
    if ("title" in options && typeof options.title !== "string") {
      return { error: "invalid args `options` for command `notify`: title must be a string" };
    }
    if ("silent" in options && typeof options.silent !== "boolean") {
      return { error: "invalid args `options` for command `notify`: silent must be a boolean" };
    }
  }
  return defaultAnswer(call);
}

async function openPage(options = {}) {
  const { context, host } = await openContext(browser, { answer: serviceAnswer, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(server.origin + "/");
  return { context, host, page, errors };
}

describe("permission", () => {
  let opened;
  before(async () => { opened = await openPage(); });
  after(async () => { await opened.context.close(); });

  test("reads granted from the page's first script on, without asking the host", async () => {
    const { page, host } = opened;
    assert.deepEqual(await page.evaluate(() => window.atFirstScript), ["granted", "function", 2]);
    assert.deepEqual(await sentCommands(page.mainFrame()), []);
    assert.equal(host.calls.length, 0);
  });

  test("is an enumerable, non-configurable accessor that page code cannot assign", async () => {
    const { page } = opened;
    const seen = await page.evaluate(() => {
      const descriptor = Object.getOwnPropertyDescriptor(Notification, "permission");
      const attempts = [];
      // page.evaluate runs sloppy code; the strict attempt runs in a function of its own.
      try { Notification.permission = "denied"; } catch (e) { attempts.push([e.constructor.name, e.message]); }
      try { (function () { "use strict"; Notification.permission = "denied"; })(); } catch (e) {
        attempts.push([e.constructor.name, e.message]);
      }
      return {
        enumerable: descriptor.enumerable,
        configurable: descriptor.configurable,
        accessor: typeof descriptor.get === "function" && typeof descriptor.set === "function",
        attempts,
        after: Notification.permission,
        maxActions: "maxActions" in Notification,
      };
    });
    assert.deepEqual(seen, {
      enumerable: true,
      configurable: false,
      accessor: true,
      attempts: [["Error", "Readonly property"], ["Error", "Readonly property"]],
      after: "granted",
      maxActions: false,
    });
  });

  test("requestPermission asks the host once, ignores a callback and stores the answer", async () => {
    const { page, host } = opened;
    host.calls.length = 0;
    const seen = await page.evaluate(async () => {
      let called = false;
      const answer = await Notification.requestPermission(() => { called = true; });
      await new Promise((resolve) => setTimeout(resolve, 0));
      return { answer, called, permission: Notification.permission, length: Notification.requestPermission.length };
    });
    assert.deepEqual(seen, { answer: "granted", called: false, permission: "granted", length: 0 });
    assert.deepEqual(host.calls.map((c) => [c.cmd, c.payload]),
                     [["plugin:notification|request_permission", {}]]);
  });

  test("a refused requestPermission rejects with the bridge's text and keeps the value", async () => {
    const refusal = "Command plugin:notification|request_permission not allowed by ACL";
    const { context, page } = await openPage({
      answer: (call) => call.cmd === "plugin:notification|request_permission" ? { error: refusal } : serviceAnswer(call),
    });
    const seen = await page.evaluate(() => Notification.requestPermission().then(
        () => "fulfilled", (reason) => [reason, Notification.permission]));
    assert.deepEqual(seen, [refusal, "granted"]);
    await context.close();
  });

  // Where the placeholder says "not Windows", the script asks the host.
  for (const [answer, expected] of [[{ ok: true }, "granted"], [{ ok: false }, "denied"],
                                    [{ error: "refused" }, "default"]]) {
    test(`asking the host first: ${JSON.stringify(answer)} gives ${expected}`, async () => {
      const { context, host, page } = await openPage({
        scriptOptions: { windows: false },
        answer: (call) => call.cmd === "plugin:notification|is_permission_granted" ? answer : serviceAnswer(call),
      });
      // Once per document (the page's first, blank document asks as well).
      assert.deepEqual(await sentCommands(page.mainFrame()), ["plugin:notification|is_permission_granted"]);
      await waitForCalls(host, 1);
      for (const call of host.calls) {
        assert.deepEqual([call.cmd, call.payload], ["plugin:notification|is_permission_granted", {}]);
      }
      if (expected !== "default") {
        await page.waitForFunction((value) => Notification.permission === value, expected);
      }
      assert.equal(await page.evaluate(() => Notification.permission), expected);
      await context.close();
    });
  }
});

test("without a bridge object, calls fail like refused commands", async () => {
  const alone = wrapModuleScript(fill(readScript("notifications/notification_api.js"), { __TEMPLATE_windows__: "true" }));
  const { context, page, errors } = await openPage({ scripts: [alone] });
  const seen = await page.evaluate(async () => {
    const constructed = typeof new Notification("T", { body: "b" });
    const request = await Notification.requestPermission().then(() => "fulfilled", (e) => e.constructor.name);
    return [constructed, request, Notification.permission];
  });
  assert.deepEqual(seen, ["object", "TypeError", "granted"]);
  assert.ok(await until(() => errors.length === 1), "the notify call's rejection is unhandled");
  await context.close();
});

describe("constructing", () => {
  // run: page code; result: what it returns; sent: the "options" of each
  // notify the host receives; rejected: the call is refused by the service
  // and the page sees only an unhandled rejection.
  const cases = [
    {
      name: "title and body; the caller's object stays as it was",
      run: () => {
        const o = { body: "There" };
        new Notification("Hi", o);
        return [Object.isFrozen(o), Object.keys(o)];
      },
      result: [false, ["body"]],
      sent: [{ body: "There", title: "Hi" }],
    },
    { name: "no arguments", run: () => { new Notification(); }, sent: [{}] },
    {
      name: "an undefined title overrides the options' title",
      run: () => { new Notification(undefined, { title: "From options", body: "b" }); },
      sent: [{ body: "b" }],
    },
    {
      name: "members the JSON encoding drops",
      run: () => { new Notification("T", { tag: "t", data: { n: 1 }, f() {}, s: Symbol("s"), u: undefined }); },
      sent: [{ tag: "t", data: { n: 1 }, title: "T" }],
    },
    { name: "numeric title", run: () => { new Notification(5); }, sent: [{ title: 5 }], rejected: "title" },
    {
      name: "silent null",
      run: () => { new Notification("T", { silent: null }); },
      sent: [{ silent: null, title: "T" }],
      rejected: "silent",
    },
    { name: "called without new", run: () => Notification("T"), result: undefined, sent: [{ title: "T" }] },
    { name: "falsy options", run: () => { new Notification("T", 0); }, sent: [{ title: "T" }] },
    { name: "number options", run: () => { new Notification("T", 5); }, sent: [5], rejected: "record" },
    { name: "text options", run: () => { new Notification("T", "text"); }, sent: ["text"], rejected: "record" },
    { name: "true options", run: () => { new Notification("T", true); }, sent: [true], rejected: "record" },
    {
      name: "reusing one options object",
      run: () => {
        const o = { body: "b" };
        new Notification("A", o);
        new Notification("B", o);
        return o;
      },
      result: { body: "b" },
      sent: [{ body: "b", title: "A" }, { body: "b", title: "B" }],
    },
    {
      name: "options the page froze itself",
      run: () => { new Notification("A", Object.freeze({ body: "b" })); return "constructed"; },
      result: "constructed",
      sent: [{ body: "b", title: "A" }],
    },
    {
      name: "options of another class: own members only",
      run: () => {
        class Options { get inherited() { return "x"; } }
        const o = new Options();
        o.body = "b";
        new Notification("A", o);
        return Object.keys(o);
      },
      result: ["body"],
      sent: [{ body: "b", title: "A" }],
    },
    { name: "array options", run: () => { new Notification("T", ["x"]); }, sent: [["x"]], rejected: "record" },
    {
      name: "a notification is a plain object without close",
      run: () => {
        const n = new Notification("A", { body: "b" });
        n.onclick = () => {};
        let close;
        try { n.close(); } catch (e) { close = e.constructor.name; }
        return [close, Object.getPrototypeOf(n) === Notification.prototype, Object.keys(n),
                "title" in n, "addEventListener" in n];
      },
      result: ["TypeError", true, ["onclick"], false, false],
      sent: [{ body: "b", title: "A" }],
    },
  ];

  let opened;
  before(async () => { opened = await openPage(); });
  after(async () => { await opened.context.close(); });

  for (const c of cases) {
    test(c.name, async () => {
      const { host, page, errors } = opened;
      await page.goto(server.origin + "/");
      host.calls.length = 0;
      errors.length = 0;
      const result = await page.evaluate(`(${c.run.toString()})()`);
      assert.deepEqual(result, c.result);
      // Sent synchronously by the constructor, before it returned.
      assert.deepEqual(await sentCommands(page.mainFrame()), c.sent.map(() => "plugin:notification|notify"));
      const calls = await waitForCalls(host, c.sent.length);
      assert.deepEqual(calls.map((call) => call.payload), c.sent.map((options) => ({ options })));
      if (c.rejected) {
        assert.ok(await until(() => errors.length > 0), "no unhandled rejection");
        assert.match(errors[0], new RegExp(c.rejected));
      } else {
        assert.deepEqual(errors, []);
      }
    });
  }
});
