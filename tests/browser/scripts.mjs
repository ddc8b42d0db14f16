// Reads the page scripts from the source tree and fills their placeholders the
// way the host does, giving the texts in installation order.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const sourceRoot = fileURLToPath(new URL("../../src/", import.meta.url));

export function readScript(relativePath) {
  return readFileSync(sourceRoot + relativePath, "utf8");
}

// Replaces each placeholder, which must occur exactly once.
export function fill(text, values) {
  let result = text;
  for (const [name, value] of Object.entries(values)) {
    const parts = result.split(name);
    if (parts.length !== 2) {
      throw new Error(`${name} occurs ${parts.length - 1} times`);
    }
    result = parts.join(value);
  }
  if (/__TEMPLATE_\w+__/.test(result)) {
    throw new Error(`unfilled placeholder: ${result.match(/__TEMPLATE_\w+__/)[0]}`);
  }
  return result;
}

// The host wraps every module script in a function of its own.
export function wrapModuleScript(text) {
  return "(function () { " + text + " })();";
}

// The schemes the navigation policy hands on (navigation/hand_off.h), as the
// host fills them into the window's script.
export const handOffProtocols = ["http:", "https:", "mailto:", "tel:"];

export const platforms = {
  linux: { form: "scheme", sep: "/", delimiter: ":" },
  windows: { form: "host", sep: "\\", delimiter: ";" },
};

// The bridge's scripts, the module scripts and the window's own script, in
// the order the engine host installs them (after its `ipc` script).
export function pageScripts({
  platform = "windows",
  invokeKey = "k3y-Of.Twenty+Chars!",
  windowLabel = "main",
  webviewLabel = "main",
  windows = true,
  maxMessageBytes = 32 * 1024 * 1024,
} = {}) {
  const settings = platforms[platform];
  const json = JSON.stringify;
  return [
    readScript("bridge/js/shell_marker.js"),
    fill(readScript("bridge/js/sender.js"), {
      __TEMPLATE_invoke_key__: json(invokeKey),
      __TEMPLATE_max_message_bytes__: String(maxMessageBytes),
    }),
    fill(readScript("bridge/js/metadata.js"), {
      __TEMPLATE_window_label__: json(windowLabel),
      __TEMPLATE_webview_label__: json(webviewLabel),
    }),
    fill(readScript("bridge/js/core.js"), {
      __TEMPLATE_scheme_form__: json(settings.form),
      __TEMPLATE_os_sep__: json(settings.sep),
      __TEMPLATE_os_delimiter__: json(settings.delimiter),
    }),
    wrapModuleScript(
        fill(readScript("notifications/notification_api.js"), { __TEMPLATE_windows__: json(windows) })),
    wrapModuleScript(readScript("bridge/js/drag_region.js")),
    fill(readScript("navigation/desktop_bridge.js"), {
      __TEMPLATE_hand_off_schemes__: json(handOffProtocols),
    }),
  ];
}
