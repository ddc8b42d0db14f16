// The main window: a GtkWindow with one WebKitWebView filling it.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>

#include "host/engine_host.h"
#include "host/linux/browser_keys.h"
#include "host/linux/color_scheme.h"
#include "host/linux/downloads.h"
#include "host/linux/find_bar.h"
#include "host/linux/web_view.h"
#include "host/render_path.h"
#include "host/window_placement.h"

namespace zentario::host::linux {

class MainWindow {
 public:
  // Shows the window and starts loading options.address, rendering by
  // `render_path`. The window joins `application` when there is one, and
  // opens where `saved` says as far as the monitors allow (the first start's
  // size, centred, without it). on_closed runs once, when the window is gone.
  MainWindow(WebKitWebContext* context, GtkApplication* application, RenderPath render_path,
             WindowOptions options, const std::optional<WindowPlacement>& saved,
             std::function<void()> on_closed);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  std::shared_ptr<GtkWebView> web_view() const { return web_view_; }
  GtkWindow* window() const { return window_; }
  // Brings the window to the front, restored if it was minimised.
  void present();
  // Its normal bounds and maximised state as last seen, also once it is gone.
  const WindowPlacement& placement() const { return placement_; }

 private:
  static void on_window_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_settled(gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_state_change(GtkWidget* widget, GdkEventWindowState* event, gpointer self);

  std::shared_ptr<GtkWebView> web_view_;
  GtkWindow* window_ = nullptr;                 // owned by GTK's list of toplevels until destroyed
  std::unique_ptr<WebKitDownloads> downloads_;  // while the window exists
  std::function<void()> on_closed_;
  std::unique_ptr<DesktopColorScheme> color_scheme_;
  std::unique_ptr<FindBar> find_bar_;
  std::unique_ptr<BrowserKeys> keys_;
  // The normal bounds as last seen, for a window closed while maximised.
  void record_normal_bounds();
  void stop_settling();

  WindowPlacement placement_;
  bool global_positions_ = true;  // false on Wayland: positions read back mean nothing
  guint settle_source_ = 0;
};

}  // namespace zentario::host::linux
