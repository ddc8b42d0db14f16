// Posts notifications to the desktop's notification server over the session
// bus (freedesktop notifications, org.freedesktop.Notifications), and waits
// for the first outcome of watched ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/linux/glib_ptr.h"
#include "notifications/toast_request.h"

namespace zentario::notifications::linux {

// The arguments of Notify(app_name, replaces_id, app_icon, summary, body,
// actions, hints, expire_timeout) for one request: the buttons as actions
// after the "default" action (a click on the notification itself), hints
// desktop-entry (the identity) and the sound (sound-name, or suppress-sound
// for a silent notification), the server's own expiry (none for a persistent
// one). replaces_id: the server's id of the notification it replaces, or 0.
// The body is escaped for a server that reads it as markup. A floating
// reference.
GVariant* notify_arguments(const std::string& application_name, const ToastRequest& request,
                           bool body_markup, std::uint32_t replaces_id = 0);

// All bus traffic runs on one thread of the poster with its own main context,
// so a notification's reply and its server's signals are handled in the order
// they arrive. Every bus call is asynchronous with its own time limit: posts
// go out on one connection in the order they came, and a server that takes a
// call and never answers delays nothing but that call, which then fails. The
// server's capabilities are asked once per connection. A missing server or
// bus, or a refusal, makes the post report Failed; nothing is retried. A
// click reports the activation token the server sent just before it.
// Tagged toasts go out one at a time per tag: one that replaces another waits
// for the server's id of the one before.
class FreedesktopPoster final : public ToastPoster {
 public:
  static constexpr std::chrono::milliseconds kReplyLimit{5000};

  explicit FreedesktopPoster(std::string application_name,
                             std::chrono::milliseconds reply_limit = kReplyLimit);
  // Posts not yet answered report Failed.
  ~FreedesktopPoster() override;
  FreedesktopPoster(const FreedesktopPoster&) = delete;
  FreedesktopPoster& operator=(const FreedesktopPoster&) = delete;

  Expected<void> post(ToastRequest request, ToastOutcomeHandler done) override;
  void withdraw(std::string tag) override;

  struct Call;

 private:
  enum class BodyMarkup { Unknown, Asking, Off, On };
  // The notification shown under a tag.
  struct Tagged {
    std::uint32_t id = 0;  // the server's; 0 while none is shown
    bool persistent = false;
    bool in_flight = false;                  // a Notify waits for its id
    std::deque<std::shared_ptr<Call>> held;  // posted after it, same tag
  };

  // Bus thread only.
  void run();
  void take_incoming();
  void send_queued();
  void send_all(bool body_markup);
  void send(const std::shared_ptr<Call>& call, bool body_markup);
  void enqueue(std::shared_ptr<Call> call);
  void tag_answered(const std::string& tag, std::uint32_t id);
  void forget_closed(std::uint32_t id);
  void close_notification(std::uint32_t id);
  void withdraw_persistent();
  void ask_capabilities();
  void finish_capabilities(GDBusConnection* connection, GAsyncResult* result);
  void finish_notify(const std::shared_ptr<Call>& call, GDBusConnection* connection,
                     GAsyncResult* result);
  void fail_queued(const std::string& reason);
  bool connect(std::string& error);
  void disconnect(const std::string& reason);
  void on_signal(const gchar* signal_name, GVariant* parameters);

  static void on_capabilities_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_close_reply(GObject* source, GAsyncResult* result, gpointer data);
  static void on_bus_signal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                            const gchar* interface, const gchar* signal_name, GVariant* parameters,
                            gpointer data);
  static void on_closed(GDBusConnection* connection, gboolean remote_peer_vanished, GError* error,
                        gpointer data);

  std::string application_name_;
  int reply_limit_ms_;
  glib::MainContextPtr context_;
  glib::MainLoopPtr loop_;
  glib::ObjectPtr<GCancellable> cancellable_;

  // Filled by post() on any thread, emptied in order on the bus thread.
  std::mutex incoming_mutex_;
  std::deque<std::shared_ptr<Call>> incoming_;
  bool take_scheduled_ = false;

  // Bus thread only.
  glib::ObjectPtr<GDBusConnection> connection_;
  guint action_subscription_ = 0;
  guint closed_subscription_ = 0;
  guint token_subscription_ = 0;
  gulong closed_handler_ = 0;
  BodyMarkup body_markup_ = BodyMarkup::Unknown;
  std::deque<std::shared_ptr<Call>> queued_;  // waiting for the capabilities
  int calls_in_flight_ = 0;
  bool stopping_ = false;
  std::map<std::uint32_t, std::shared_ptr<Call>> waiting_;  // by the server's id
  std::map<std::string, Tagged> tagged_;

  std::thread bus_thread_;  // last: starts once everything above exists
};

}  // namespace zentario::notifications::linux
