// Runs in the application page: calls every command of the local access list
// (channel messages arrive as {message, index})
// and reports each answer to the test through ipc.postMessage("TEST:...").
(async function () {
  const z = window.__ZENTARIO_INTERNALS__;
  const results = {};
  const call = async (command, args, options) => {
    try {
      const value = await z.invoke(command, args || {}, options);
      results[command] = results[command] || { ok: value instanceof ArrayBuffer ? Array.from(new Uint8Array(value)) : value };
      return value;
    } catch (error) {
      results[command] = results[command] || { error: String(error) };
      return undefined;
    }
  };
  const report = (kind, value) => ipc.postMessage("TEST:" + JSON.stringify({ kind, value }));

  // app
  for (const c of ["bundle_type", "identifier", "name", "supports_multiple_windows", "vessa_version", "version"]) {
    await call("plugin:app|" + c);
  }
  const appListener = z.transformCallback(() => {});
  await call("plugin:app|register_listener", { event: "data", handler: "__CHANNEL__:" + appListener });
  await call("plugin:app|remove_listener", { event: "data", id: 1 });

  // event: a listener that the page's own emit reaches
  const heard = [];
  const eventHandler = z.transformCallback((m) => heard.push(m.message));
  const eventId = await call("plugin:event|listen", { event: "ping", target: { kind: "Any" }, handler: "__CHANNEL__:" + eventHandler });
  await call("plugin:event|emit", { event: "ping", payload: { n: 1 } });
  await call("plugin:event|emit_to", { target: { kind: "AnyLabel", label: "main" }, event: "ping", payload: { n: 2 } });
  // A last emit as a sentinel: events reach the listener in the order they
  // were emitted, so once it is heard, everything the two above delivered
  // (a repeat included) is in `heard` before it.
  await z.invoke("plugin:event|emit", { event: "ping", payload: { sentinel: true } });
  const sentinelHeard = () => heard.findIndex((m) => m && m.payload && m.payload.sentinel);
  while (sentinelHeard() < 0) await new Promise((r) => setTimeout(r, 10));
  await call("plugin:event|unlisten", { event: "ping", eventId });
  report("heard", heard.slice(0, sentinelHeard()));

  // image round trip and resources
  const rid = await call("plugin:image|new", { rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1 });
  await call("plugin:image|size", { rid });
  await call("plugin:image|rgba", { rid });
  await call("plugin:image|from_bytes", { bytes: Array.from(atob(PNG), (ch) => ch.charCodeAt(0)) });
  await call("plugin:image|from_path", { path: "/nonexistent.png" });
  await call("plugin:resources|close", { rid });
  const closedAgain = await z.invoke("plugin:resources|close", { rid }).then(() => "closed twice", (e) => String(e));
  report("closed-again", closedAgain);

  // path
  for (const [c, args] of [["basename", { path: "/a/b.txt" }], ["dirname", { path: "/a/b.txt" }], ["extname", { path: "/a/b.txt" }],
      ["is_absolute", { path: "/a" }], ["join", { paths: ["/a", "b"] }], ["normalize", { path: "/a/./b/.." }],
      ["resolve", { paths: ["/a", "c"] }], ["resolve_directory", { directory: "appData" }]]) {
    await call("plugin:path|" + c, args);
  }

  // webview and window
  for (const c of ["get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"]) await call("plugin:webview|" + c);
  for (const c of ["activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
      "inner_size", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable",
      "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "outer_position", "outer_size",
      "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"]) {
    await call("plugin:window|" + c);
  }
  await call("plugin:window|monitor_from_point", { x: 10, y: 10 });
  // Twice, so the window is as before; the test toggles once more and
  // checks the result in GTK.
  // The window manager answers each toggle in its own time: the second one
  // waits until the first has shown, or it would maximise again.
  const maximizedBecomes = async (wanted) => {
    for (let i = 0; i < 400 && (await z.invoke("plugin:window|is_maximized")) !== wanted; i++) {
      await new Promise((r) => setTimeout(r, 25));
    }
  };
  await call("plugin:window|internal_toggle_maximize");
  await maximizedBecomes(true);
  await call("plugin:window|internal_toggle_maximize");
  await maximizedBecomes(false);

  // notification (no notification server on this bus: the answers still come)
  for (const c of ["check_permissions", "get_active", "get_pending", "is_permission_granted", "list_channels", "permission_state",
      "request_permission"]) {
    await call("plugin:notification|" + c);
  }
  await call("plugin:notification|notify", { options: { title: "Hi", body: "There" } });
  await call("plugin:notification|show", { options: { title: "Hi" } });
  await call("plugin:notification|batch", { notifications: [] });
  await call("plugin:notification|cancel", { notifications: [] });
  await call("plugin:notification|remove_active", { notifications: [] });
  await call("plugin:notification|register_action_types", { types: [] });
  await call("plugin:notification|create_channel", { channel: { id: "c", name: "c" } });
  await call("plugin:notification|delete_channel", { id: "c" });
  const notificationListener = z.transformCallback(() => {});
  const nid = await call("plugin:notification|register_listener", { event: "actionPerformed", handler: "__CHANNEL__:" + notificationListener });
  await call("plugin:notification|remove_listener", { event: "actionPerformed", channelId: notificationListener, id: nid });

  // tray: granted, but no such module
  for (const c of ["get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"]) {
    await call("plugin:tray|" + c);
  }

  // menu: build, edit, show as a menu bar and as a context menu
  const clicked = z.transformCallback((m) => report("menu-clicked", m.message));
  const [menu] = await call("plugin:menu|new", { kind: "Menu", options: { id: "root" } });
  const [item] = await call("plugin:menu|new", { kind: "MenuItem", options: { id: "hello", text: "Hello" }, handler: "__CHANNEL__:" + clicked });
  const [check] = await call("plugin:menu|new", { kind: "Check", options: { id: "check", text: "Check" } });
  const [sub] = await call("plugin:menu|new", { kind: "Submenu", options: { id: "sub", text: "More" } });
  const [icon] = await call("plugin:menu|new", { kind: "Icon", options: { id: "icon", text: "Icon" } });
  const ref = { rid: menu, kind: "Menu" };
  await call("plugin:menu|append", { ...ref, items: [[item, "MenuItem"], [check, "Check"]] });
  await call("plugin:menu|prepend", { rid: sub, kind: "Submenu", items: [[icon, "Icon"]] });
  await call("plugin:menu|insert", { ...ref, items: [[sub, "Submenu"]], position: 2 });
  await call("plugin:menu|items", ref);
  await call("plugin:menu|get", { ...ref, id: "icon" });
  await call("plugin:menu|text", { rid: item, kind: "MenuItem" });
  await call("plugin:menu|set_text", { rid: item, kind: "MenuItem", text: "Hello there" });
  await call("plugin:menu|is_enabled", { rid: item, kind: "MenuItem" });
  await call("plugin:menu|set_enabled", { rid: item, kind: "MenuItem", enabled: true });
  await call("plugin:menu|set_checked", { rid: check, kind: "Check", checked: true });
  await call("plugin:menu|is_checked", { rid: check, kind: "Check" });
  await call("plugin:menu|set_accelerator", { rid: item, kind: "MenuItem", accelerator: "CmdOrCtrl+H" });
  const iconImage = await z.invoke("plugin:image|new", { rgba: [0, 0, 0, 255], width: 1, height: 1 });
  await call("plugin:menu|set_icon", { rid: icon, kind: "Icon", icon: iconImage });
  await call("plugin:menu|remove", { rid: sub, kind: "Submenu", item: [icon, "Icon"] });
  await call("plugin:menu|remove_at", { rid: sub, kind: "Submenu", position: 5 });
  await call("plugin:menu|create_default");
  await call("plugin:menu|set_as_app_menu", ref);
  await call("plugin:menu|set_as_help_menu_for_nsapp", { rid: sub, kind: "Submenu" });
  await call("plugin:menu|set_as_windows_menu_for_nsapp", { rid: sub, kind: "Submenu" });
  await call("plugin:menu|set_as_window_menu", ref);
  await call("plugin:menu|popup", { ...ref, at: { x: 50, y: 50 } });

  // A page that tries to hurt the program: a menu cycle, an image that
  // declares 16 GiB of pixels, files that never end or never answer. Each
  // gets an error, and the program keeps answering.
  const [loopA] = await z.invoke("plugin:menu|new", { kind: "Submenu", options: { text: "A" } });
  const [loopB] = await z.invoke("plugin:menu|new", { kind: "Submenu", options: { text: "B" } });
  await z.invoke("plugin:menu|append", { rid: loopB, kind: "Submenu", items: [[loopA, "Submenu"]] });
  const outcome = (promise) => promise.then((value) => ({ ok: value }), (error) => ({ error: String(error) }));
  const hostile = {};
  hostile.cycle = await outcome(z.invoke("plugin:menu|append", { rid: loopA, kind: "Submenu", items: [[loopB, "Submenu"]] }));
  hostile.getAfterCycle = await outcome(z.invoke("plugin:menu|get", { rid: loopA, kind: "Submenu", id: "none" }));
  hostile.hugePng = await outcome(z.invoke("plugin:image|from_bytes", { bytes: Array.from(atob(HUGE_PNG), (ch) => ch.charCodeAt(0)) }));
  hostile.devZero = await outcome(z.invoke("plugin:image|from_path", { path: "/dev/zero" }));
  hostile.fifo = await outcome(z.invoke("plugin:image|from_path", { path: FIFO }));
  hostile.stillAnswering = await outcome(z.invoke("plugin:app|name"));
  report("hostile", hostile);

  report("results", results);
})();
