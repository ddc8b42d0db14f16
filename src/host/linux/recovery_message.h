// The window's own message in place of the page: the built-in page's words
// drawn by GTK over the web view, with no web process. It is what the window
// shows when the built-in page itself cannot live (its process keeps ending),
// and while a first load is still on its way (a new page in the view would
// stop that load).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "base/linux/glib_ptr.h"
#include "host/load_recovery.h"

namespace zentario::host::linux {

class RecoveryMessage {
 public:
  // Puts `view`, which has no parent yet, in the overlay the message shows
  // on, for good (the view never moves while it loads); the overlay goes
  // when the view does. `pressed` runs on the UI thread when the message's
  // button is pressed.
  RecoveryMessage(WebKitWebView* view, std::function<void()> pressed);
  ~RecoveryMessage();
  RecoveryMessage(const RecoveryMessage&) = delete;
  RecoveryMessage& operator=(const RecoveryMessage&) = delete;

  // What the window holds in the view's place.
  GtkWidget* frame() const { return overlay_.get(); }

  // Covers the view with `text`, replacing a message already shown.
  void show(const FailureText& text);
  void hide();

 private:
  static void on_clicked(GtkButton* button, gpointer self);
  static void on_panel_destroyed(GtkWidget* panel, gpointer self);
  static void on_removed(GtkContainer* overlay, GtkWidget* child, gpointer self);

  WebKitWebView* view_;  // not owned: the overlay holds it
  glib::ObjectPtr<GtkWidget> overlay_;
  std::function<void()> pressed_;
  GtkWidget* panel_ = nullptr;  // not owned: the overlay holds it
};

}  // namespace zentario::host::linux
