// The demo page's own script: shows what the desktop shell gives the page.
"use strict";

function show(id, text, ok = true) {
  const output = document.getElementById(id);
  output.textContent = text;
  output.className = ok ? "ok" : "error";
}

function showMarkers() {
  const markers = {
    "window.__ZENTARIO_DESKTOP": window.__ZENTARIO_DESKTOP,
    "window.isZentarioShell": window.isZentarioShell,
    "window.__ZENTARIO_PATTERN__": window.__ZENTARIO_PATTERN__ && window.__ZENTARIO_PATTERN__.pattern,
    "bridge object": typeof window.__ZENTARIO_INTERNALS__ === "object" ? "present" : "absent",
    "Notification.permission": typeof Notification === "function" ? Notification.permission : "none",
    "address": location.href,
  };
  const list = document.getElementById("markers");
  list.replaceChildren();
  for (const [name, value] of Object.entries(markers)) {
    const term = document.createElement("dt");
    term.textContent = name;
    const detail = document.createElement("dd");
    detail.textContent = String(value);
    list.append(term, detail);
  }
}

function setUpBlobLink() {
  const blob = new Blob(["Hello from a blob address.\n"], { type: "text/plain" });
  document.getElementById("blob-link").href = URL.createObjectURL(blob);
}

function setUpWindowOpen() {
  for (const button of document.querySelectorAll("[data-open]")) {
    button.addEventListener("click", () => {
      const address = button.dataset.open;
      const opened = address ? window.open(address) : window.open();
      show("open-result", `window.open(${JSON.stringify(address)}) returned ${opened === null ? "null" : "a window"}`);
    });
  }
}

function setUpNotifications() {
  document.getElementById("notify").addEventListener("click", async () => {
    try {
      const permission = await Notification.requestPermission();
      if (permission !== "granted") {
        show("notify-result", `permission: ${permission}`, false);
        return;
      }
      new Notification("ZENTARIO AI demo", { body: `Sent at ${new Date().toLocaleTimeString()}` });
      show("notify-result", "notification sent");
    } catch (error) {
      show("notify-result", String(error), false);
    }
  });
}

const bridgeCalls = [
  ["plugin:app|name", {}],
  ["plugin:app|version", {}],
  ["plugin:app|identifier", {}],
  ["plugin:window|title", { label: "main" }],
  ["plugin:window|inner_size", { label: "main" }],
  ["plugin:tray|new", {}],
];

async function callBridge() {
  const body = document.querySelector("#bridge tbody");
  body.replaceChildren();
  const internals = window.__ZENTARIO_INTERNALS__;
  for (const [command, args] of bridgeCalls) {
    const row = body.insertRow();
    row.insertCell().textContent = command;
    const cell = row.insertCell();
    if (!internals) {
      cell.textContent = "no bridge object (not in the desktop shell)";
      cell.className = "error";
      continue;
    }
    try {
      cell.textContent = JSON.stringify(await internals.invoke(command, args));
      cell.className = "ok";
    } catch (error) {
      cell.textContent = `refused: ${typeof error === "string" ? error : JSON.stringify(error)}`;
      cell.className = "error";
    }
  }
}

showMarkers();
setUpBlobLink();
setUpWindowOpen();
setUpNotifications();
document.getElementById("bridge-again").addEventListener("click", callBridge);
// Tells the demo server (and scripts/run.sh) that the page is up, once the
// bridge answered or after a few seconds, whichever comes first.
Promise.race([callBridge(), new Promise((resolve) => setTimeout(resolve, 20000))]).finally(() => {
  fetch("/ready", { cache: "no-store" }).catch(() => {});
});
