// The window's browser keys (host/browser_keys.h says which), the mouse's
// back and forward buttons, and the zoom keys and Ctrl+wheel kept from the
// engine (the window has no zoom).
#pragma once

#include <webkit2/webkit2.h>

#include "base/linux/glib_ptr.h"
#include "host/browser_keys.h"
#include "host/linux/find_bar.h"

namespace zentario::host::linux {

class BrowserKeys {
 public:
  // Before the view loads its first page: the page-side part of the keys is
  // a script of the host's own world.
  BrowserKeys(GtkWindow* window, WebKitWebView* view, FindBar& find_bar);
  ~BrowserKeys();
  BrowserKeys(const BrowserKeys&) = delete;
  BrowserKeys& operator=(const BrowserKeys&) = delete;

  void run(BrowserAction action);

 private:
  static gboolean on_window_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean on_view_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean on_view_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer self);
  static gboolean on_view_button(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static void on_page_key(WebKitUserContentManager* content, WebKitJavascriptResult* result,
                          gpointer self);

  GtkWindow* window_;    // cleared by GTK when destroyed
  WebKitWebView* view_;  // cleared by GTK when destroyed
  FindBar& find_bar_;
  glib::ObjectPtr<WebKitUserContentManager> content_;
};

}  // namespace zentario::host::linux
