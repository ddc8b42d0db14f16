// Shared test rig: Debian's Chromium driven by playwright-core, a tiny local
// web server for the pages, and a fake host that answers bridge calls on both
// transports the way docs/bridge-protocol.md describes.
import { mkdtempSync, writeFileSync, chmodSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { pageScripts } from "./scripts.mjs";

export const chromiumPath = process.env.ZENTARIO_CHROMIUM || "/usr/lib/chromium/chromium";

// Chromium hands custom-scheme navigations to xdg-settings/xdg-open; with a
// stub that claims Chromium is the default handler it drops them silently,
// and the request still shows up in page.on("request").
function stubDesktopTools() {
  const dir = mkdtempSync(join(tmpdir(), "zentario-xdg-"));
  const stub = join(dir, "xdg-settings");
  writeFileSync(stub, '#!/bin/sh\ncase "$1" in check) echo yes ;; get) echo chromium.desktop ;; esac\n');
  chmodSync(stub, 0o755);
  return dir;
}

export async function launchBrowser() {
  const stubDir = stubDesktopTools();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    env: { ...process.env, PATH: `${stubDir}:${process.env.PATH}` },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(stubDir, { recursive: true, force: true });
  };
  return browser;
}

// Serves fixed pages on 127.0.0.1; the same server under "localhost" is a
// second origin.
export async function startServer(pages) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://x").pathname;
    const page = pages[path];
    if (page === undefined) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found");
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(typeof page === "function" ? page(server) : page);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  return {
    origin: `http://127.0.0.1:${port}`,
    otherOrigin: `http://localhost:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export const acl = (cmd) => `Command ${cmd} not allowed by ACL`;

// Answers like the host of this system would for the commands the page
// scripts send; tests replace it where they need something else.
export function defaultAnswer(call) {
  switch (call.cmd) {
    case "plugin:notification|notify":
    case "plugin:window|internal_toggle_maximize":
      return { ok: null };
    case "plugin:notification|request_permission":
      return { ok: "granted" };
    case "plugin:notification|is_permission_granted":
      return { ok: true };
    case "plugin:opener|open_url":
    case "plugin:window|start_dragging":
      return { error: acl(call.cmd) };
    default:
      return { ok: call.payload };
  }
}

// Runs first in every frame: the host's read-only `ipc` global, plus a record
// of every send the page makes, taken synchronously so that tests can also
// check that nothing was sent.
const recorderScript = `(() => {
  // The rig's own work uses only what it takes here, so tests may replace
  // built-ins without the rig handing them what the page scripts sent.
  const realApply = Reflect.apply;
  const push = Array.prototype.push;
  const toText = String;
  const sent = [];
  Object.defineProperty(window, "__testSent", { value: sent });
  // Whether the rig itself is handling a send (its own objects are no part
  // of what the page scripts expose).
  let inRig = false;
  Object.defineProperty(window, "__testInRig", { get: () => inRig });
  const realFetch = window.fetch;
  window.fetch = function (url, init) {
    const outer = inRig;
    inRig = true;
    try {
      realApply(push, sent, [{ transport: "scheme", url: toText(url) }]);
      return realApply(realFetch, this, arguments);
    } finally {
      inRig = outer;
    }
  };
  const post = window.__testHostPost;
  Object.defineProperty(window, "ipc", {
    value: Object.freeze({
      postMessage(text) {
        inRig = true;
        try {
          realApply(push, sent, [{ transport: "channel", text: toText(text) }]);
          post(toText(text));
        } finally {
          inRig = false;
        }
      },
    }),
  });
})();`;

function headerValue(headers, name) {
  const found = Object.entries(headers).find(([key]) => key.toLowerCase() === name.toLowerCase());
  return found ? found[1] : undefined;
}

// A browser context with the page scripts installed and a fake host behind
// both transports. Calls land in host.calls in arrival order.
export async function openContext(browser, options = {}) {
  const {
    platform = "windows",
    scriptOptions = {},
    before = [],
    answer = defaultAnswer,
    failScheme = false,
    scripts = pageScripts({ platform, ...scriptOptions }),
  } = options;
  const context = await browser.newContext();
  const host = { calls: [], errors: [], answer };

  const record = (call) => {
    host.calls.push(call);
    return host.answer(call);
  };

  await context.exposeBinding("__testHostPost", async (source, text) => {
    try {
      const message = JSON.parse(text);
      const reply = record({
        transport: "channel",
        cmd: message.cmd,
        payload: message.payload,
        options: message.options,
        key: message.__ZENTARIO_INVOKE_KEY__,
        callback: message.callback,
        error: message.error,
        message,
        frameUrl: source.frame.url(),
      });
      if (reply) {
        const [id, value] = "ok" in reply ? [message.callback, reply.ok] : [message.error, reply.error];
        await source.frame.evaluate(([i, v]) => window.__ZENTARIO_INTERNALS__.runCallback(i, v), [id, value]);
      }
    } catch (error) {
      host.errors.push(error);
    }
  });

  await context.route("http://ipc.localhost/**", async (route) => {
    try {
      if (failScheme) {
        await route.abort();
        return;
      }
      const request = route.request();
      const headers = await request.allHeaders();
      const type = headerValue(headers, "content-type");
      const body = request.postDataBuffer() || Buffer.alloc(0);
      const reply = record({
        transport: "scheme",
        method: request.method(),
        url: request.url(),
        cmd: decodeURIComponent(new URL(request.url()).pathname.slice(1)),
        headers,
        contentType: type,
        payload: type === "application/json" ? JSON.parse(body.toString("utf8")) : [...body],
        key: headerValue(headers, "zentario-invoke-key"),
        callback: Number(headerValue(headers, "zentario-callback")),
        error: Number(headerValue(headers, "zentario-error")),
        frameUrl: request.frame().url(),
      });
      const cors = {
        "Access-Control-Allow-Origin": "*",
        "Access-Control-Expose-Headers": "Zentario-Response",
      };
      if (!reply) {
        return;  // never answered
      }
      if (reply.raw) {
        await route.fulfill({
          status: 200,
          headers: { ...cors, "Content-Type": reply.contentType || "application/json",
                     ...(reply.outcome ? { "Zentario-Response": reply.outcome } : {}) },
          body: reply.raw,
        });
        return;
      }
      const ok = "ok" in reply;
      await route.fulfill({
        status: 200,
        headers: { ...cors, "Content-Type": "application/json", "Zentario-Response": ok ? "ok" : "error" },
        body: JSON.stringify(ok ? reply.ok : reply.error) ?? "null",
      });
    } catch (error) {
      host.errors.push(error);
    }
  });

  await context.addInitScript({ content: recorderScript });
  for (const script of before) {
    await context.addInitScript({ content: script });
  }
  for (const script of scripts) {
    await context.addInitScript({ content: script });
  }
  return { context, host };
}

// Polls a condition; gives up after a generous while (a failed wait is a
// failed condition, never a measured time).
export async function until(condition, timeout = 30_000) {
  // Generous: a loaded test machine can hold a frame's click back for
  // seconds, and only a failing wait ever runs to the end.
  const end = Date.now() + timeout;
  while (!condition() && Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return condition();
}

// Waits until the fake host holds at least `count` calls.
export async function waitForCalls(host, count) {
  if (!(await until(() => host.calls.length >= count))) {
    throw new Error(`expected ${count} host calls, got ${host.calls.length}`);
  }
  return host.calls;
}

// The commands a frame has sent so far, recorded in the page itself.
export async function sentCommands(frame) {
  return frame.evaluate(() => window.__testSent.map((sent) => sent.transport === "scheme" ?
      decodeURIComponent(new URL(sent.url).pathname.slice(1)) : JSON.parse(sent.text).cmd));
}
