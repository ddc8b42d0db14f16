// Drag regions: which presses ask the host to move or maximise the window.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openContext, sentCommands, startServer } from "./harness.mjs";

const regionsPage = `<!doctype html><style>div, span, button, a, label, input { display: block; margin: 2px; }</style>
  <div id="self" data-zentario-drag-region>self <span id="self-child">child</span></div>
  <div id="true" data-zentario-drag-region="true">true</div>
  <div id="deep" data-zentario-drag-region="deep">deep
    <span id="deep-child">text</span>
    <button id="deep-button">button</button>
    <button id="deep-button-marked" data-zentario-drag-region>marked button</button>
    <input id="deep-input">
    <a id="deep-link" href="#x">link</a>
    <label id="deep-label">label</label>
    <div id="deep-role" role="tab">tab</div>
    <div id="deep-tabindex" tabindex="0">focusable</div>
    <div id="deep-tabindex-negative" tabindex="-1">not focusable</div>
    <div id="deep-editable" contenteditable>editable</div>
    <div id="deep-off" data-zentario-drag-region="false">off <span id="deep-off-child">off child</span></div>
  </div>
  <div id="plain">plain</div>
  <script>
    window.seenByWindow = [];
    window.preventedAtDocument = [];
    window.addEventListener("mousedown", (e) => seenByWindow.push(e.detail));
    document.addEventListener("mousedown", (e) => preventedAtDocument.push(e.defaultPrevented));
  </script>`;

let browser;
let server;
let opened;
let page;

before(async () => {
  browser = await launchBrowser();
  server = await startServer({ "/": regionsPage });
  opened = await openContext(browser);
  page = await opened.context.newPage();
  await page.goto(server.origin + "/");
});

after(async () => {
  await opened?.context.close();
  await browser?.close();
  await server?.close();
});

const start = "plugin:window|start_dragging";
const toggle = "plugin:window|internal_toggle_maximize";

// sent: the commands in press order; a press that sends nothing reaches the
// page's own listeners unchanged.
const cases = [
  { target: "#self", sent: [start] },
  { target: "#self-child", sent: [] },
  { target: "#true", sent: [start] },
  { target: "#deep", sent: [start] },
  { target: "#deep-child", sent: [start] },
  { target: "#deep-button", sent: [] },
  { target: "#deep-button-marked", sent: [start] },
  { target: "#deep-input", sent: [] },
  { target: "#deep-link", sent: [] },
  { target: "#deep-label", sent: [] },
  { target: "#deep-role", sent: [] },
  { target: "#deep-tabindex", sent: [] },
  { target: "#deep-tabindex-negative", sent: [start] },
  { target: "#deep-editable", sent: [] },
  { target: "#deep-off", sent: [] },
  { target: "#deep-off-child", sent: [] },
  { target: "#plain", sent: [] },
  { target: "#self", button: "right", sent: [] },
  { target: "#self", button: "middle", sent: [] },
  { target: "#self", clickCount: 2, sent: [start, toggle] },
  { target: "#deep-child", clickCount: 3, sent: [start, toggle] },
];

for (const c of cases) {
  const how = [c.button, c.clickCount && `${c.clickCount} clicks`].filter(Boolean).join(", ");
  test(`${c.target}${how ? ` (${how})` : ""}`, async () => {
    await page.evaluate(() => {
      window.__testSent.length = 0;
      seenByWindow.length = 0;
      preventedAtDocument.length = 0;
    });
    await page.click(c.target, { button: c.button, clickCount: c.clickCount, position: { x: 3, y: 3 } });
    assert.deepEqual(await sentCommands(page.mainFrame()), c.sent);

    // Each press that sent a command had its default action stopped and did
    // not reach the window; the others went through untouched.
    const presses = c.clickCount ?? 1;
    const seen = await page.evaluate(() => [seenByWindow.slice(), preventedAtDocument.slice()]);
    const expectedWindow = [];
    const expectedPrevented = [];
    for (let detail = 1; detail <= presses; detail++) {
      const sent = detail <= c.sent.length;
      expectedPrevented.push(sent);
      if (!sent) {
        expectedWindow.push(detail);
      }
    }
    assert.deepEqual(seen, [expectedWindow, expectedPrevented]);
  });
}
