// One instance per user session, the desktop's own way: a GtkApplication
// owning the application identifier's name on the session bus. A second start
// finds the name taken and asks its owner to activate.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "base/linux/glib_ptr.h"

namespace zentario::host::linux {

class SingleInstance {
 public:
  // Registers `identifier` (GTK must be initialised). When another process
  // holds it, that process is asked to activate and this one is the remote
  // side. Without a session bus, or with an identifier the bus does not
  // accept, this process runs as a lone instance. on_activate runs on the
  // user-interface thread whenever a later start asks for the window.
  SingleInstance(const std::string& identifier, std::function<void()> on_activate);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Another instance runs and has been asked to bring its window forward.
  bool handed_over() const { return handed_over_; }
  // The registered application, for the main window to join (its
  // identifier then names the window to the desktop); null when none.
  GtkApplication* application() const { return handed_over_ ? nullptr : application_.get(); }

 private:
  static void on_activate_signal(GApplication* application, gpointer self);

  glib::ObjectPtr<GtkApplication> application_;
  std::function<void()> on_activate_;
  bool handed_over_ = false;
};

}  // namespace zentario::host::linux
