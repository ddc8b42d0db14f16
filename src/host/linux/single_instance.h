// The application's place on Linux: the application identifier's name on
// the session bus, owned by a GtkApplication, as GTK programs have it (the
// desktop's launchers, D-Bus activation and notification servers find the
// program under it).
//
// Beside GtkApplication's own interfaces, the instance answers one method of
// its own at the application's object path, "<identifier>.Instance.Present",
// on its user-interface thread. A second start calls that method of the
// name's owner: the answer both brings the window forward and shows that the
// owner is this program (no other program has that method, and a GLib
// program answers a call it does not know with an error at once); no answer
// within the limit means the owner is stopped or hung.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "base/linux/glib_ptr.h"
#include "host/single_instance.h"

namespace zentario::host::linux {

class SessionBusInstance final : public InstancePlace {
 public:
  // `present` runs on the user-interface thread whenever a later start (or
  // the desktop, through the application's D-Bus activation) asks for the
  // window, with that start's activation token (empty when it had none or
  // GtkApplication already handed it to GDK). `startup_token` is this
  // start's own, passed on when it asks a running instance.
  SessionBusInstance(std::string identifier, std::string startup_token,
                     std::function<void(const std::string& activation_token)> present);
  ~SessionBusInstance() override;
  SessionBusInstance(const SessionBusInstance&) = delete;
  SessionBusInstance& operator=(const SessionBusInstance&) = delete;

  std::optional<MetInstance> take_or_ask() override;
  void tell_user(const std::string& headline, const std::string& text) override;

  // The registered application that owns the name, for the main window to
  // join (its identifier then names the window to the desktop); null when
  // this process runs without one.
  GtkApplication* application() const { return primary_ ? application_.get() : nullptr; }

 private:
  enum class Asked { Met, OwnerGone };
  Asked ask_owner(const std::string& owner, MetInstance& met);
  void stop_answering();
  static void on_activate_signal(GApplication* application, gpointer self);
  static void on_method_call(GDBusConnection* connection, const gchar* sender,
                             const gchar* object_path, const gchar* interface_name,
                             const gchar* method_name, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);

  std::string identifier_;
  std::string interface_name_;
  std::string object_path_;
  std::string startup_token_;
  std::function<void(const std::string&)> present_;
  glib::ObjectPtr<GtkApplication> application_;
  glib::ObjectPtr<GDBusConnection> bus_;
  guint registration_ = 0;
  bool primary_ = false;
};

}  // namespace zentario::host::linux
