// Posts notifications to the desktop's notification server over the session
// bus (freedesktop notifications, org.freedesktop.Notifications), and waits
// for the first outcome of watched ones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "notifications/linux/glib_handles.h"
#include "notifications/toast_request.h"

namespace zentario::notifications::linux_desktop {

// The arguments of Notify(app_name, replaces_id, app_icon, summary, body,
// actions, hints, expire_timeout) for one request: the buttons as actions
// after the "default" action (a click on the notification itself), hints
// desktop-entry (the identity) and the sound (sound-name, or suppress-sound
// for a silent notification), the server's own expiry. A floating reference.
GVariant* notify_arguments(const std::string& application_name, const ToastRequest& request);

// All bus traffic runs on one thread of the poster with its own main context,
// so a notification's reply and its server's signals are handled in the order
// they arrive. A missing server or bus, or a refusal, makes post() report
// Failed; nothing is retried.
class FreedesktopPoster final : public ToastPoster {
 public:
  explicit FreedesktopPoster(std::string application_name);
  ~FreedesktopPoster() override;
  FreedesktopPoster(const FreedesktopPoster&) = delete;
  FreedesktopPoster& operator=(const FreedesktopPoster&) = delete;

  ToastOutcome post(const ToastRequest& request) override;

  struct Call;

 private:
  // Bus thread only.
  void start(const std::shared_ptr<Call>& call);
  bool connect(std::string& error);
  void disconnect(const std::string& reason);
  void finish_notify(const std::shared_ptr<Call>& call, GDBusConnection* connection,
                     GAsyncResult* result);
  void on_signal(const gchar* signal_name, GVariant* parameters);

  static void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_bus_signal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                            const gchar* interface, const gchar* signal_name, GVariant* parameters,
                            gpointer data);
  static void on_closed(GDBusConnection* connection, gboolean remote_peer_vanished, GError* error,
                        gpointer data);

  std::string application_name_;
  MainContextPtr context_;
  MainLoopPtr loop_;
  std::thread bus_thread_;

  // Bus thread only.
  ConnectionPtr connection_;
  guint action_subscription_ = 0;
  guint closed_subscription_ = 0;
  gulong closed_handler_ = 0;
  std::map<std::uint32_t, std::shared_ptr<Call>> waiting_;  // by the server's id
};

}  // namespace zentario::notifications::linux_desktop
