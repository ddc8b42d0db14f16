// The desktop bridge script and the link-click interceptor together, as they
// run in the window: window.open, link clicks with and without modifiers, and
// child frames.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openContext, sentCommands, startServer, until } from "./harness.mjs";

const externalPrefix = "zentario-open:";
let browser;
let server;
const pages = {};

before(async () => {
  browser = await launchBrowser();
  server = await startServer(pages);
  const { origin, otherOrigin } = server;
  pages["/links"] = `<!doctype html><body>
    <a id="same" href="/next">same</a>
    <a id="same-blank" href="/next" target="_blank">same blank</a>
    <a id="same-BLANK" href="/next" target="_BLANK">same BLANK</a>
    <a id="other" href="${otherOrigin}/elsewhere?x=1">other</a>
    <a id="other-blank" href="${otherOrigin}/elsewhere" target="_blank">other blank</a>
    <a id="other-span" href="${otherOrigin}/inner"><span id="inner">inner</span></a>
    <a id="other-stopped" href="${otherOrigin}/stopped" onclick="event.stopPropagation()">stopped</a>
    <a id="other-handled" href="${otherOrigin}/handled">handled by the page</a>
    <a id="mailto" href="mailto:someone@example.org?subject=Hi there">mail</a>
    <a id="tel" href="tel:+1-555-0100">tel</a>
    <a id="js" href="javascript:window.__ran = true">js</a>
    <a id="download" href="/file" download>download</a>
    <a id="download-blank" href="/file" download target="_blank">download blank</a>
    <a id="blob-blank" target="_blank">blob</a>
    <a id="data-blank" href="data:text/html,hi" target="_blank">data</a>
    <a id="no-href-blank" target="_blank">no href</a>
    <a id="broken-blank" href="http://[::1" target="_blank">broken</a>
    <a id="named" href="/next" target="_blank" download="named.txt">named download</a>
    <img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" usemap="#map" width="100" height="100">
    <map name="map">
      <area id="area-other-blank" shape="rect" coords="0,0,50,50" href="${otherOrigin}/area" target="_blank">
      <area id="area-same" shape="rect" coords="50,0,100,50" href="/next">
      <area id="area-same-blank" shape="rect" coords="0,50,50,100" href="/next" target="_blank">
      <area id="area-other" shape="rect" coords="50,50,100,100" href="${otherOrigin}/area-self">
    </map>
    <svg width="200" height="40">
      <a id="svg-other-blank" href="${otherOrigin}/svg" target="_blank"><rect width="40" height="40"/></a>
      <a id="svg-xlink-blank" xlink:href="/next" target="_blank"><rect x="50" width="40" height="40"/></a>
      <a id="svg-same" href="/next"><rect x="100" width="40" height="40"/></a>
      <a id="svg-other" href="${otherOrigin}/svg-self"><rect x="150" width="40" height="40"/></a>
    </svg>
    <span id="shadow-host"></span>
    <script>
      document.getElementById("blob-blank").href = URL.createObjectURL(new Blob(["b"]));
      const root = document.getElementById("shadow-host").attachShadow({ mode: "open" });
      root.innerHTML = '<a id="shadow-blank" href="/next" target="_blank">shadow</a>';
      window.pageMarker = "still here";
      // A page that handles a link's clicks itself, before anything else.
      window.addEventListener("click", (event) => {
        if (event.target.id === "other-handled") event.preventDefault();
      }, true);
    </script>`;
  pages["/next"] = "<!doctype html><p>next</p>";
  pages["/dir/open"] = `<!doctype html><head><base href="/elsewhere/"></head>
    <script>window.pageMarker = "still here";</script>`;
  pages["/frames"] = `<!doctype html>
    <script>window.desktopAtFirstScript = window.__ZENTARIO_DESKTOP;</script>
    <iframe id="cross" src="${otherOrigin}/child"></iframe>
    <iframe id="srcdoc" srcdoc='<a id="relative" href="/next">relative</a>'></iframe>`;
  pages["/child"] = `<!doctype html><a id="away" href="${origin}/from-child">away</a>`;
});

after(async () => {
  await shared?.context.close();
  await browser?.close();
  await server?.close();
});

// One context for all cases; each case gets a page of its own, so a window
// the engine opens late for an earlier case (a loaded machine can hold it
// back past that case's end) is never counted against a later one.
let shared;

async function closePages() {
  for (const page of shared.context.pages()) {
    await page.close();
  }
}

// Loads `path` in a new page with all scripts installed and records the
// external-open requests of every frame, page errors, windows the page opens
// and host calls from then on.
async function openPage(path) {
  if (!shared) {
    const { context, host } = await openContext(browser);
    shared = { context, host };
  }
  await closePages();
  const page = await shared.context.newPage();
  const requests = [];
  const errors = [];
  const popups = [];
  page.on("request", (request) => {
    if (request.url().startsWith(externalPrefix)) {
      requests.push({ url: request.url(), frame: request.frame() });
    }
  });
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("popup", (popup) => popups.push(popup));
  await page.goto(server.origin + path);
  requests.length = 0;
  errors.length = 0;
  shared.host.calls.length = 0;
  return { ...shared, page, requests, errors, popups };
}

// Requests arrive in order; a last request of our own marks the end of those
// the action before it caused. The sentinel is a navigation too: sent before
// the action's own has started (a loaded machine can hold a click's back), it
// would replace it, so the `expected` ones are waited for first.
async function requestsUpTo(page, requests, { frame = page.mainFrame(), expected = 0 } = {}) {
  await until(() => requests.length >= expected);
  const sentinel = externalPrefix + "sentinel";
  await frame.evaluate((address) => { location.href = address; }, sentinel);
  await until(() => requests.some((r) => r.url === sentinel));
  const index = requests.findIndex((r) => r.url === sentinel);
  assert.notEqual(index, -1, "the sentinel request was not seen");
  return requests.slice(0, index);
}

const decode = (request) => decodeURIComponent(request.url.slice(externalPrefix.length));

describe("window.open", () => {
  const cases = [
    { name: "no address", call: () => window.open(), engine: true },
    { name: "empty address", call: () => window.open(""), engine: true },
    { name: "null", call: () => window.open(null), engine: true },
    { name: "about:blank keeps name and features", engine: true,
      call: () => window.open("about:blank", "named", "popup"), name_: "named" },
    { name: "relative address resolves against the page, not <base>",
      call: () => window.open("next?q=1#f"), external: (o) => `${o}/dir/next?q=1#f` },
    { name: "_self still goes outside", call: () => window.open("https://example.org/x y", "_self"),
      external: () => "https://example.org/x%20y" },
    { name: "URL object", call: () => window.open(new URL("https://example.org/u")),
      external: () => "https://example.org/u" },
    { name: "about:blank with a fragment", call: () => window.open("about:blank#x"),
      external: () => "about:blank#x" },
    { name: "unresolvable address", call: () => window.open("http://[::1") },
  ];

  for (const c of cases) {
    test(c.name, async () => {
      const { page, requests } = await openPage("/dir/open");
      const result = await page.evaluate(`(() => {
        const w = (${c.call.toString()})();
        return w === null ? null : { window: w === w.window, name: w.name };
      })()`);
      if (c.engine) {
        assert.equal(result.window, true, "the engine's window.open answered");
        if (c.name_) {
          assert.equal(result.name, c.name_);
        }
      } else {
        assert.equal(result, null);
      }
      const seen = await requestsUpTo(page, requests, { expected: c.external ? 1 : 0 });
      assert.deepEqual(seen.map(decode), c.external ? [c.external(server.origin)] : []);
      assert.equal(page.url(), `${server.origin}/dir/open`);
      assert.equal(await page.evaluate(() => window.pageMarker), "still here");
      await closePages();
    });
  }
});

describe("link clicks", () => {
  // external: the address of the external-open request; navigates: the
  // page's new address. Anything not given must not happen: no other request,
  // no command sent to the host, no new window left open.
  const cases = [
    { name: "same origin", selector: "#same", navigates: (o) => `${o}/next` },
    { name: "same origin, _blank", selector: "#same-blank", external: (o) => `${o}/next` },
    { name: "same origin, _BLANK is _blank too", selector: "#same-BLANK", external: (o) => `${o}/next` },
    { name: "other origin", selector: "#other", external: (o, p) => `${p}/elsewhere?x=1` },
    { name: "other origin, _blank", selector: "#other-blank", external: (o, p) => `${p}/elsewhere` },
    { name: "other origin, the page stops propagation at the link", selector: "#other-stopped",
      external: (o, p) => `${p}/stopped` },
    { name: "other origin, the page cancels the click itself", selector: "#other-handled" },
    { name: "element inside a link", selector: "#inner", external: (o, p) => `${p}/inner` },
    { name: "mailto", selector: "#mailto", external: () => "mailto:someone@example.org?subject=Hi%20there" },
    { name: "tel", selector: "#tel", external: () => "tel:+1-555-0100" },
    { name: "javascript: runs nothing", selector: "#js" },
    { name: "download", selector: "#download" },
    { name: "download, _blank is left to the engine", selector: "#download-blank" },
    { name: "named download, _blank is left to the engine", selector: "#named" },
    { name: "blob:, _blank", selector: "#blob-blank" },
    { name: "data:, _blank", selector: "#data-blank" },
    { name: "no href, _blank", selector: "#no-href-blank" },
    { name: "unparsable href, _blank", selector: "#broken-blank" },
    { name: "_blank inside a shadow root", selector: "#shadow-blank", external: (o) => `${o}/next` },
    { name: "area, other origin, _blank", selector: "#area-other-blank", at: [25, 25],
      external: (o, p) => `${p}/area` },
    { name: "area, same origin", selector: "#area-same", at: [75, 25], navigates: (o) => `${o}/next` },
    { name: "area, same origin, _blank", selector: "#area-same-blank", at: [25, 75],
      external: (o) => `${o}/next` },
    { name: "area, other origin", selector: "#area-other", at: [75, 75],
      external: (o, p) => `${p}/area-self` },
    { name: "area, Ctrl, same origin", selector: "#area-same", at: [75, 25], modifiers: ["Control"],
      external: (o) => `${o}/next` },
    { name: "SVG link, other origin, _blank", selector: "#svg-other-blank",
      external: (o, p) => `${p}/svg` },
    { name: "SVG xlink:href, same origin, _blank", selector: "#svg-xlink-blank",
      external: (o) => `${o}/next` },
    { name: "SVG link, same origin", selector: "#svg-same", navigates: (o) => `${o}/next` },
    { name: "SVG link, other origin", selector: "#svg-other", external: (o, p) => `${p}/svg-self` },
    { name: "SVG link, Shift, same origin", selector: "#svg-same", modifiers: ["Shift"],
      external: (o) => `${o}/next` },
    { name: "Ctrl, same origin", selector: "#same", modifiers: ["Control"], external: (o) => `${o}/next` },
    { name: "Shift, same origin", selector: "#same", modifiers: ["Shift"], external: (o) => `${o}/next` },
    { name: "Meta, same origin", selector: "#same", modifiers: ["Meta"], external: (o) => `${o}/next` },
    { name: "Alt, same origin", selector: "#same", modifiers: ["Alt"] },
    { name: "Alt, other origin", selector: "#other", modifiers: ["Alt"],
      external: (o, p) => `${p}/elsewhere?x=1` },
    { name: "Ctrl, other origin", selector: "#other", modifiers: ["Control"],
      external: (o, p) => `${p}/elsewhere?x=1` },
    { name: "Ctrl, download", selector: "#download", modifiers: ["Control"] },
    { name: "middle button, same origin", selector: "#same", button: "middle",
      external: (o) => `${o}/next` },
    { name: "middle button, other origin", selector: "#other", button: "middle",
      external: (o, p) => `${p}/elsewhere?x=1` },
    { name: "middle button, SVG link", selector: "#svg-same", button: "middle",
      external: (o) => `${o}/next` },
    { name: "right button, other origin", selector: "#other", button: "right" },
    { name: "keyboard, other origin", selector: "#other", key: "Enter",
      external: (o, p) => `${p}/elsewhere?x=1` },
  ];

  for (const c of cases) {
    test(c.name, async () => {
      const { origin, otherOrigin } = server;
      const { host, page, requests, errors, popups } = await openPage("/links");
      if (c.key) {
        await page.focus(c.selector);
        await page.keyboard.press(c.key);
      } else {
        const position = c.at ? { x: c.at[0], y: c.at[1] } : undefined;
        const target = c.at ? "img[usemap]" : c.selector;
        await page.click(target, { modifiers: c.modifiers, button: c.button, position });
      }

      if (c.navigates) {
        await page.waitForURL(c.navigates(origin));
      }
      const seen = await requestsUpTo(page, requests, { expected: c.external ? 1 : 0 });
      assert.deepEqual(seen.map(decode), c.external ? [c.external(origin, otherOrigin)] : []);

      if (!c.navigates) {
        assert.equal(page.url(), `${origin}/links`);
        assert.equal(await page.evaluate(() => window.pageMarker), "still here");
        assert.equal(await page.evaluate(() => window.__ran), undefined);
        assert.deepEqual(await sentCommands(page.mainFrame()), []);
      }
      assert.deepEqual(host.calls, []);
      assert.deepEqual(errors, []);
      // Whatever the page hands on opens no window of the engine's own;
      // downloads and what is left alone are the engine's business.
      if (c.external) {
        assert.deepEqual(popups.map((p) => p.url()), []);
      }
      await closePages();
    });
  }
});

describe("child frames", () => {
  test("every frame gets the scripts; a frame's request navigates that frame only", async () => {
    const { host, page, requests } = await openPage("/frames");
    const cross = page.frameLocator("#cross");
    await cross.locator("#away").waitFor();
    const frames = page.frames();
    assert.equal(frames.length, 3);
    for (const frame of frames) {
      const seen = await frame.evaluate(() => [window.__ZENTARIO_DESKTOP, window.isZentarioShell,
        typeof window.__ZENTARIO_INTERNALS__.invoke, Notification.permission]);
      assert.deepEqual(seen, [true, true, "function", "granted"], frame.url());
    }

    // An ordinary page property, there from the page's first script on.
    assert.deepEqual(await page.evaluate(() => {
      const d = Object.getOwnPropertyDescriptor(window, "__ZENTARIO_DESKTOP");
      return [window.desktopAtFirstScript, d.writable, d.enumerable];
    }), [true, true, true]);

    const crossFrame = frames.find((frame) => frame.url().startsWith(server.otherOrigin));
    const before = requests.length;
    // On a loaded machine the browser now and then loses a click routed
    // into a cross-origin frame (no request follows, not even after half a
    // minute): click again rather than fail on it.
    for (let attempt = 0; attempt < 3 && requests.length === before; attempt++) {
      await cross.locator("#away").click();
      // The sentinel is a navigation too: sent before the click's own has
      // started, it would replace it.
      await until(() => requests.length > before, 10_000);
    }
    assert.ok(requests.length > before, "the frame's click sent nothing");
    const fromCross = await requestsUpTo(page, requests, { frame: crossFrame });
    assert.deepEqual([...new Set(fromCross.map(decode))], [`${server.origin}/from-child`]);
    assert.ok(fromCross.every((request) => request.frame === crossFrame));

    // In a srcdoc frame the origin is "null", so even a link back to the
    // parent's own origin is a request.
    const srcdocFrame = frames.find((frame) => frame.url() === "about:srcdoc");
    requests.length = 0;
    await page.frameLocator("#srcdoc").locator("#relative").click();
    const fromSrcdoc = await requestsUpTo(page, requests, { frame: srcdocFrame, expected: 1 });
    assert.deepEqual(fromSrcdoc.map(decode), [`${server.origin}/next`]);
    assert.equal(fromSrcdoc[0].frame, srcdocFrame);
    assert.equal(page.url(), `${server.origin}/frames`);

    // A call from the child frame reaches the host from that frame.
    assert.deepEqual(await crossFrame.evaluate(() => window.__ZENTARIO_INTERNALS__.invoke("test|echo", { a: 1 })),
                     { a: 1 });
    assert.equal(host.calls.at(-1).frameUrl, `${server.otherOrigin}/child`);
    await closePages();
  });
});
