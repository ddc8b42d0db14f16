#include "notifications/linux/freedesktop_poster.h"

#include <future>
#include <utility>

#include "notifications/platform.h"
#include "notifications/toast_sound.h"

namespace zentario::notifications::linux_desktop {
namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";

ToastOutcome failed(std::string error) {
  return ToastOutcome{ToastOutcome::Kind::Failed, {}, std::move(error)};
}

// Runs `work` on the bus thread.
template <typename Work>
void run_on(GMainContext* context, Work work) {
  auto* heap = new Work(std::move(work));
  g_main_context_invoke_full(
      context, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace

// One post in flight. Settled once; a call dropped unsettled (the poster
// stopping) reports Failed.
struct FreedesktopPoster::Call {
  ToastRequest request;
  std::promise<ToastOutcome> outcome;
  bool settled = false;
  FreedesktopPoster* poster = nullptr;

  void settle(ToastOutcome result) {
    if (settled) return;
    settled = true;
    outcome.set_value(std::move(result));
  }
  ~Call() { settle(failed("the notification service stopped")); }
};

GVariant* notify_arguments(const std::string& application_name, const ToastRequest& request) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "");
  for (const ToastButton& button : request.buttons) {
    g_variant_builder_add(&actions, "s", button.argument.c_str());
    g_variant_builder_add(&actions, "s", button.caption.c_str());
  }

  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (request.identity) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(request.identity->c_str()));
  }
  const ToastSound sound = toast_sound(request.sound);
  if (sound.kind == ToastSoundKind::Silent) {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  } else if (const std::string_view name = freedesktop_sound_name(sound); !name.empty()) {
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string(std::string(name).c_str()));
  }

  return g_variant_new("(susss@as@a{sv}i)", application_name.c_str(), 0u, "", request.title.c_str(),
                       request.body.c_str(), g_variant_builder_end(&actions),
                       g_variant_builder_end(&hints), -1);
}

FreedesktopPoster::FreedesktopPoster(std::string application_name)
    : application_name_(std::move(application_name)),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_.get(), FALSE)) {
  bus_thread_ = std::thread([this] {
    name_current_thread("notify-bus");
    g_main_context_push_thread_default(context_.get());
    g_main_loop_run(loop_.get());
    disconnect("the notification service stopped");
    g_main_context_pop_thread_default(context_.get());
  });
}

FreedesktopPoster::~FreedesktopPoster() {
  // Quitting from inside the loop cannot be lost to a loop not yet running.
  run_on(context_.get(), [loop = loop_.get()] { g_main_loop_quit(loop); });
  bus_thread_.join();
}

ToastOutcome FreedesktopPoster::post(const ToastRequest& request) {
  auto call = std::make_shared<Call>();
  call->request = request;
  call->poster = this;
  std::future<ToastOutcome> outcome = call->outcome.get_future();
  run_on(context_.get(), [call]() mutable { call->poster->start(call); });
  call.reset();
  return outcome.get();
}

void FreedesktopPoster::start(const std::shared_ptr<Call>& call) {
  std::string error;
  if (!connect(error)) return call->settle(failed(error));
  // Auto-start allowed: many desktops start their notification server on demand.
  g_dbus_connection_call(connection_.get(), kBusName, kObjectPath, kInterface, "Notify",
                         notify_arguments(application_name_, call->request), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &FreedesktopPoster::on_notify_reply,
                         new std::shared_ptr<Call>(call));
}

void FreedesktopPoster::on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Call>> call(static_cast<std::shared_ptr<Call>*>(data));
  (*call)->poster->finish_notify(*call, G_DBUS_CONNECTION(source), result);
}

void FreedesktopPoster::finish_notify(const std::shared_ptr<Call>& call,
                                      GDBusConnection* connection, GAsyncResult* result) {
  GError* raw_error = nullptr;
  VariantPtr reply(g_dbus_connection_call_finish(connection, result, &raw_error));
  ErrorPtr error(raw_error);
  if (!reply) return call->settle(failed(error ? error->message : "no reply"));
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  if (!call->request.watched) return call->settle(ToastOutcome{ToastOutcome::Kind::Shown, {}, {}});
  // A server reusing an id ends the wait of the notification it replaced.
  if (auto previous = waiting_.find(id); previous != waiting_.end()) {
    previous->second->settle(failed("replaced"));
  }
  waiting_[id] = call;
}

void FreedesktopPoster::on_bus_signal(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                      const gchar* /*path*/, const gchar* /*interface*/,
                                      const gchar* signal_name, GVariant* parameters,
                                      gpointer data) {
  static_cast<FreedesktopPoster*>(data)->on_signal(signal_name, parameters);
}

void FreedesktopPoster::on_signal(const gchar* signal_name, GVariant* parameters) {
  const bool invoked = g_strcmp0(signal_name, "ActionInvoked") == 0;
  if (invoked && !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  if (!invoked && !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
  guint32 id = 0;
  g_variant_get_child(parameters, 0, "u", &id);
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  const std::shared_ptr<Call> call = found->second;
  waiting_.erase(found);
  if (!invoked) return call->settle(ToastOutcome{ToastOutcome::Kind::Dismissed, {}, {}});
  const gchar* key = nullptr;
  g_variant_get_child(parameters, 1, "&s", &key);
  // "default" is the click on the notification itself.
  std::string argument = g_strcmp0(key, kDefaultAction) == 0 ? std::string() : std::string(key);
  call->settle(ToastOutcome{ToastOutcome::Kind::Activated, std::move(argument), {}});
}

void FreedesktopPoster::on_closed(GDBusConnection* /*connection*/,
                                  gboolean /*remote_peer_vanished*/, GError* /*error*/,
                                  gpointer data) {
  static_cast<FreedesktopPoster*>(data)->disconnect("the session bus closed");
}

bool FreedesktopPoster::connect(std::string& error) {
  if (connection_ && !g_dbus_connection_is_closed(connection_.get())) return true;
  disconnect("the session bus closed");
  GError* raw_error = nullptr;
  // A connection of our own: the bus going away must not end the program, as
  // it would with the process-wide shared connection.
  CharsPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  if (!address) {
    error = ErrorPtr(raw_error)->message;
    return false;
  }
  ConnectionPtr connection(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw_error));
  if (!connection) {
    error = ErrorPtr(raw_error)->message;
    return false;
  }
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  connection_ = std::move(connection);
  action_subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kBusName, kInterface, "ActionInvoked", kObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &FreedesktopPoster::on_bus_signal, this, nullptr);
  closed_subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kBusName, kInterface, "NotificationClosed", kObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &FreedesktopPoster::on_bus_signal, this, nullptr);
  closed_handler_ = g_signal_connect(connection_.get(), "closed",
                                     G_CALLBACK(&FreedesktopPoster::on_closed), this);
  return true;
}

void FreedesktopPoster::disconnect(const std::string& reason) {
  for (auto& [id, call] : waiting_) call->settle(failed(reason));
  waiting_.clear();
  if (!connection_) return;
  g_dbus_connection_signal_unsubscribe(connection_.get(), action_subscription_);
  g_dbus_connection_signal_unsubscribe(connection_.get(), closed_subscription_);
  g_signal_handler_disconnect(connection_.get(), closed_handler_);
  action_subscription_ = closed_subscription_ = 0;
  closed_handler_ = 0;
  connection_.reset();
}

}  // namespace zentario::notifications::linux_desktop
