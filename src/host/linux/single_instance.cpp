#include "host/linux/single_instance.h"
#include "base/log.h"

#include <utility>

namespace zentario::host::linux {

SingleInstance::SingleInstance(const std::string& identifier, std::function<void()> on_activate)
    : on_activate_(std::move(on_activate)) {
  if (!g_application_id_is_valid(identifier.c_str())) return;
  application_ = glib::adopt(gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate_signal), this);
  // Without a reachable session bus GLib registers a lone, non-unique
  // instance and reports success.
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application_.get()), nullptr, &error)) {
    glib::ErrorPtr owned(error);
    log_line(std::string("running as a lone instance: ") +
             (error != nullptr ? error->message : ""));
    application_.reset();
    return;
  }
  if (!g_application_get_is_remote(G_APPLICATION(application_.get()))) return;
  handed_over_ = true;
  // The request goes out asynchronously; it must leave before this process ends.
  g_application_activate(G_APPLICATION(application_.get()));
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_.get())))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void SingleInstance::on_activate_signal(GApplication* /*application*/, gpointer self) {
  auto* instance = static_cast<SingleInstance*>(self);
  if (instance->on_activate_) instance->on_activate_();
}

}  // namespace zentario::host::linux
