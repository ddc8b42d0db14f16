// The main window: a GtkWindow with one WebKitWebView filling it.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "host/engine_host.h"
#include "host/linux/web_view_gtk.h"
#include "host/render_path.h"

namespace zentario::host::linux_host {

class MainWindow {
 public:
  // Shows the window and starts loading options.address, rendering by
  // `render_path`. on_closed runs once, when the window is gone.
  MainWindow(WebKitWebContext* context, RenderPath render_path, WindowOptions options,
             std::function<void()> on_closed);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  std::shared_ptr<WebViewGtk> web_view() const { return web_view_; }
  GtkWindow* window() const { return window_; }

 private:
  static void on_window_destroy(GtkWidget* widget, gpointer self);

  std::shared_ptr<WebViewGtk> web_view_;
  GtkWindow* window_ = nullptr;  // owned by GTK's list of toplevels until destroyed
  std::function<void()> on_closed_;
};

}  // namespace zentario::host::linux_host
