// The Windows host's `ipc` global (src/host/windows/ipc.js) in Chromium, in
// front of a stand-in for the engine's web-message channel
// (window.chrome.webview.postMessage) that records what reaches it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { launchBrowser, startServer } from "./harness.mjs";

const ipcScript = readFileSync(new URL("../../src/host/windows/ipc.js", import.meta.url), "utf8");
// Stands in for the engine: the channel exists before any document script.
const channel = `(() => {
  const sent = [];
  Object.defineProperty(window, "__sentToHost", { value: sent });
  window.chrome = { webview: { postMessage(message) { sent.push(message); } } };
})();`;

let browser;
let server;

before(async () => {
  browser = await launchBrowser();
  server = await startServer({
    "/page": `<!doctype html><body><iframe src="/frame"></iframe><script>
      window.pageSawIpc = typeof window.ipc;
    </script>`,
    "/frame": "<!doctype html><body>frame",
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage({ withChannel }) {
  const context = await browser.newContext();
  if (withChannel) await context.addInitScript(channel);
  await context.addInitScript(ipcScript);
  const page = await context.newPage();
  await page.goto(`${server.origin}/page`);
  return { page, close: () => context.close() };
}

test("ipc is a frozen, fixed global whose postMessage sends one text to the channel", async () => {
  const { page, close } = await openPage({ withChannel: true });
  try {
    assert.equal(await page.evaluate(() => window.pageSawIpc), "object");
    const shape = await page.evaluate(() => {
      const descriptor = Object.getOwnPropertyDescriptor(window, "ipc");
      const before = window.ipc;
      window.ipc = { postMessage() {} };
      const replaced = window.ipc !== before;
      const original = window.ipc.postMessage;
      window.ipc.postMessage = () => {};
      return {
        writable: descriptor.writable,
        configurable: descriptor.configurable,
        frozen: Object.isFrozen(window.ipc),
        keys: Object.keys(window.ipc),
        replaced,
        memberKept: window.ipc.postMessage === original,
      };
    });
    assert.deepEqual(shape, {
      writable: false,
      configurable: false,
      frozen: true,
      keys: ["postMessage"],
      replaced: false,
      memberKept: true,
    });

    // Every value goes as its text; the channel the page swaps in later is
    // not the one ipc uses.
    const sent = await page.evaluate(() => {
      window.ipc.postMessage('{"cmd":"a"}');
      window.ipc.postMessage(42);
      window.ipc.postMessage({ toString: () => "object text" });
      const forged = [];
      window.chrome.webview.postMessage = (message) => forged.push(message);
      window.ipc.postMessage("after the swap");
      return { sent: [...window.__sentToHost], forged };
    });
    assert.deepEqual(sent, {
      sent: ['{"cmd":"a"}', "42", "object text", "after the swap"],
      forged: [],
    });

    // Child frames get their own ipc global, tied to their own channel.
    const frameSent = await page.frames()[1].evaluate(() => {
      window.ipc.postMessage("from the frame");
      return [...window.__sentToHost];
    });
    assert.deepEqual(frameSent, ["from the frame"]);
  } finally {
    await close();
  }
});

test("without the engine's channel, postMessage throws instead of dropping the text", async () => {
  const { page, close } = await openPage({ withChannel: false });
  try {
    const outcome = await page.evaluate(() => {
      try {
        window.ipc.postMessage("lost?");
        return "sent";
      } catch (error) {
        return error instanceof Error ? "threw" : "threw a non-error";
      }
    });
    assert.equal(outcome, "threw");
  } finally {
    await close();
  }
});
