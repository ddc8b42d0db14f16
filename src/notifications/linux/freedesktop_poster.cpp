/*
 * Posts and withdraws notifications through a private session-bus connection, driven entirely from
 * one bus thread. post and withdraw wrap each request in a Call and push it onto incoming_ under a
 * mutex. One scheduled take_incoming moves the batch to queued_, and send_queued connects, asks
 * the server's capabilities once, then sends each Call as a Notify. Replies record per-tag server
 * ids and settle unwatched calls. Watched ones wait in waiting_ by server id until an
 * ActionInvoked or NotificationClosed signal settles them. On shutdown, run closes persistent
 * notifications, cancels, drains every reply, then fails whatever remains.
 */
#include "notifications/linux/freedesktop_poster.h"

#include <string_view>
#include <utility>

#include "base/failure.h"
#include "base/markup_escape.h"
#include "notifications/platform.h"
#include "notifications/toast_sound.h"

namespace zentario::notifications::linux {
namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action key for a click on the notification body, sent with an empty label and mapped back to
// an empty argument on a click.
constexpr const char* kDefaultAction = "default";
constexpr const char* kBodyMarkup = "body-markup";
constexpr const char* kStopped = "the notification service stopped";
// Longer activation tokens than this are taken for none.
constexpr std::size_t kMaxActivationToken = 4096;

// A Failed outcome with no argument, carrying only the error text.
ToastOutcome failed(std::string error) {
  return ToastOutcome{ToastOutcome::Kind::Failed, {}, std::move(error)};
}

// Runs `work` on the bus thread.
template <typename Work>
void run_on(GMainContext* context, Work work) {
  // GLib owns the heap copy and its destroy notify deletes it after it ran, or when the source is
  // dropped unrun; G_SOURCE_REMOVE makes it run once.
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

// One post. Settled once; a call dropped unsettled reports Failed.
struct FreedesktopPoster::Call {
  ToastRequest request;
  ToastOutcomeHandler done;
  // Set by enqueue; the Notify reply callback reaches the poster through it.
  FreedesktopPoster* poster = nullptr;
  bool withdraw = false;         // takes request.tag's notification away instead
  std::string activation_token;  // sent by the server just before a click

  // The handler is moved out and done cleared before the call, so a handler that reenters or drops
  // the last reference cannot settle a second time.
  void settle(ToastOutcome result) {
    if (!done) return;
    const ToastOutcomeHandler handler = std::move(done);
    done = nullptr;
    handler(std::move(result));
  }
  // A call dropped while done is still set reports Failed with kStopped; a settled call has no
  // handler left and does nothing.
  ~Call() {
    try {
      settle(failed(kStopped));
    } catch (...) {  // a destructor lets nothing out
    }
  }
};

// The actions array holds key and label pairs: "default" with an empty label, then each button's
// argument and caption, so two buttons give six strings.
GVariant* notify_arguments(const std::string& application_name, const ToastRequest& request,
                           bool body_markup, std::uint32_t replaces_id) {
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
  // Silent sets suppress-sound; another sound adds sound-name only when it has a freedesktop name,
  // otherwise no sound hint is sent and the server chooses.
  const ToastSound sound = toast_sound(request.sound);
  if (sound.kind == ToastSoundKind::Silent) {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  } else if (const std::string_view name = freedesktop_sound_name(sound); !name.empty()) {
    g_variant_builder_add(&hints, "{sv}", "sound-name",
                          g_variant_new_string(std::string(name).c_str()));
  }

  // The summary is plain text for every server; the body is markup where the
  // server says so, and page text must show as typed there.
  const std::string body = body_markup ? markup_escaped(request.body) : request.body;
  // The icon is always empty. An expire timeout of 0 asks the server never to expire the
  // notification; -1 leaves expiry to the server.
  return g_variant_new("(susss@as@a{sv}i)", application_name.c_str(), replaces_id, "",
                       request.title.c_str(), body.c_str(), g_variant_builder_end(&actions),
                       g_variant_builder_end(&hints), request.persistent ? 0 : -1);
}

// reply_limit is narrowed to int milliseconds for GDBus. bus_thread_ is initialised last, so run()
// starts only once every other member exists.
FreedesktopPoster::FreedesktopPoster(std::string application_name,
                                     std::chrono::milliseconds reply_limit)
    : application_name_(std::move(application_name)),
      reply_limit_ms_(static_cast<int>(reply_limit.count())),
      context_(g_main_context_new()),
      loop_(g_main_loop_new(context_.get(), FALSE)),
      cancellable_(g_cancellable_new()),
      bus_thread_([this] { run(); }) {}

// After the join, incoming_ may still hold calls enqueued after the loop quit, whose scheduled
// take never ran; those are settled here.
FreedesktopPoster::~FreedesktopPoster() {
  // Quitting from inside the loop cannot be lost to a loop not yet running.
  run_on(context_.get(), [loop = loop_.get()] { g_main_loop_quit(loop); });
  bus_thread_.join();
  for (const auto& call : incoming_) call->settle(failed(kStopped));
}

// The order matters. stopping_ makes later sends and replies fail instead of going out or waiting.
// Persistent notifications are closed and flushed before the cancel. Each reply decrements
// calls_in_flight_, so iterating until it reaches zero drains every cancelled call. Anything then
// requeued, and every waiting call, is failed last.
void FreedesktopPoster::run() {
  name_current_thread("notify-bus");
  g_main_context_push_thread_default(context_.get());
  g_main_loop_run(loop_.get());
  // Every call still on the bus ends (cancelled) before the thread does, so
  // no reply arrives for a poster that is gone.
  stopping_ = true;
  withdraw_persistent();
  g_cancellable_cancel(cancellable_.get());
  while (calls_in_flight_ > 0) g_main_context_iteration(context_.get(), TRUE);
  fail_queued(kStopped);
  disconnect(kStopped);
  g_main_context_pop_thread_default(context_.get());
}

// Always succeeds at once; every failure comes later through done.
Expected<void> FreedesktopPoster::post(ToastRequest request, ToastOutcomeHandler done) {
  auto call = std::make_shared<Call>();
  call->request = std::move(request);
  call->done = std::move(done);
  enqueue(std::move(call));
  return {};
}

// An empty tag is ignored; the call has no handler, so it reports nothing.
void FreedesktopPoster::withdraw(std::string tag) {
  if (tag.empty()) return;
  auto call = std::make_shared<Call>();
  call->request.tag = std::move(tag);
  call->withdraw = true;
  enqueue(std::move(call));
}

// take_scheduled_ is read and set under the same lock that take_incoming clears it under, so at
// most one take is pending and it picks up every call pushed before it runs.
void FreedesktopPoster::enqueue(std::shared_ptr<Call> call) {
  call->poster = this;
  bool schedule = false;
  {
    std::lock_guard lock(incoming_mutex_);
    incoming_.push_back(std::move(call));
    schedule = !take_scheduled_;
    take_scheduled_ = true;
  }
  // Called on the bus thread itself, GLib may run take_incoming at once rather than later.
  if (schedule) run_on(context_.get(), [this] { take_incoming(); });
}

// Calls move over in arrival order, behind any already queued.
void FreedesktopPoster::take_incoming() {
  {
    std::lock_guard lock(incoming_mutex_);
    for (auto& call : incoming_) queued_.push_back(std::move(call));
    incoming_.clear();
    take_scheduled_ = false;
  }
  send_queued();
}

// While Asking, the queue waits for the capabilities reply, which calls this again; with Unknown,
// the first request makes the ask and the queue waits behind it.
void FreedesktopPoster::send_queued() {
  if (queued_.empty() || body_markup_ == BodyMarkup::Asking) return;
  if (stopping_) return fail_queued(kStopped);
  std::string error;
  if (!connect(error)) return fail_queued(error);
  if (body_markup_ == BodyMarkup::Unknown) return ask_capabilities();
  send_all(body_markup_ == BodyMarkup::On);
}

// The whole queue is taken at once, so queued_ is empty for anything added while these are sent.
void FreedesktopPoster::send_all(bool body_markup) {
  std::deque<std::shared_ptr<Call>> calls;
  calls.swap(queued_);
  for (const auto& call : calls) send(call, body_markup);
}

// Each tag has at most one Notify in flight; later calls under it are held in order. A withdraw
// closes the shown id if there is one and drops the entry. The first post under a tag has id 0 and
// shows a new notification; later ones replace the last id.
void FreedesktopPoster::send(const std::shared_ptr<Call>& call, bool body_markup) {
  std::uint32_t replaces = 0;
  if (const std::string& tag = call->request.tag; !tag.empty()) {
    Tagged& tagged = tagged_[tag];
    // What replaces or withdraws a notification needs its id from the server.
    if (tagged.in_flight) return tagged.held.push_back(call);
    if (call->withdraw) {
      if (tagged.id != 0) close_notification(tagged.id);
      tagged_.erase(tag);
      return;
    }
    tagged.in_flight = true;
    tagged.persistent = call->request.persistent;
    replaces = tagged.id;
  }
  // Counted so run() can wait for the reply; the heap shared_ptr keeps the Call alive until
  // on_notify_reply takes it back.
  ++calls_in_flight_;
  // Auto-start allowed: many desktops start their notification server on demand.
  g_dbus_connection_call(connection_.get(), kBusName, kObjectPath, kInterface, "Notify",
                         notify_arguments(application_name_, call->request, body_markup, replaces),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, reply_limit_ms_,
                         cancellable_.get(), guarded<&FreedesktopPoster::on_notify_reply>,
                         new std::shared_ptr<Call>(call));
}

// The entry may already be gone, and then nothing is held. Held calls go to the front of queued_
// in their order, so with calls 2 and 3 held, 2 is sent and 3 is held again behind it.
void FreedesktopPoster::tag_answered(const std::string& tag, std::uint32_t id) {
  const auto found = tagged_.find(tag);
  if (found == tagged_.end()) return;
  Tagged& tagged = found->second;
  tagged.in_flight = false;
  tagged.id = id;  // 0 when the post failed: the next one is a new notification
  // Held toasts go out now, ahead of anything posted after them.
  std::deque<std::shared_ptr<Call>> held;
  held.swap(tagged.held);
  if (held.empty()) return;
  queued_.insert(queued_.begin(), held.begin(), held.end());
  send_queued();
}

// Without a connection there is nothing to close. The call is counted in calls_in_flight_ and its
// reply carries the poster itself.
void FreedesktopPoster::close_notification(std::uint32_t id) {
  if (!connection_) return;
  ++calls_in_flight_;
  g_dbus_connection_call(connection_.get(), kBusName, kObjectPath, kInterface, "CloseNotification",
                         g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, reply_limit_ms_,
                         cancellable_.get(), guarded<&FreedesktopPoster::on_close_reply>, this);
}

void FreedesktopPoster::on_close_reply(GObject* source, GAsyncResult* result, gpointer data) {
  --static_cast<FreedesktopPoster*>(data)->calls_in_flight_;
  // One already closed is no fault: nothing is left to do either way.
  GError* raw_error = nullptr;
  // Finishing the call releases the reply and error; neither is looked at.
  glib::VariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
  glib::ErrorPtr error(raw_error);
}

void FreedesktopPoster::withdraw_persistent() {
  for (const auto& [tag, tagged] : tagged_) {
    // A tag with a Notify still in flight has no id for its current notification, so it is
    // skipped.
    if (tagged.persistent && tagged.id != 0 && !tagged.in_flight) close_notification(tagged.id);
  }
  // Sent before the calls are cancelled, so the server hears of it.
  if (connection_ && !g_dbus_connection_is_closed(connection_.get()))
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
}

void FreedesktopPoster::ask_capabilities() {
  // Asking holds send_queued back until the reply; disconnect leaves this state alone, since the
  // reply is still due.
  body_markup_ = BodyMarkup::Asking;
  ++calls_in_flight_;
  g_dbus_connection_call(connection_.get(), kBusName, kObjectPath, kInterface, "GetCapabilities",
                         nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, reply_limit_ms_,
                         cancellable_.get(), guarded<&FreedesktopPoster::on_capabilities_reply>,
                         this);
}

void FreedesktopPoster::on_capabilities_reply(GObject* source, GAsyncResult* result,
                                              gpointer data) {
  auto* poster = static_cast<FreedesktopPoster*>(data);
  --poster->calls_in_flight_;
  poster->finish_capabilities(G_DBUS_CONNECTION(source), result);
}

void FreedesktopPoster::finish_capabilities(GDBusConnection* connection, GAsyncResult* result) {
  GError* raw_error = nullptr;
  glib::VariantPtr reply(g_dbus_connection_call_finish(connection, result, &raw_error));
  glib::ErrorPtr error(raw_error);
  // If disconnect and connect ran while the call was out, the server has changed; Unknown makes
  // send_queued ask the current one.
  if (connection != connection_.get()) {
    // Asked of a connection that has since closed: ask the current one.
    body_markup_ = BodyMarkup::Unknown;
    return send_queued();
  }
  if (!reply) {
    // Not kept: the next post asks again. These go out as plain text, which
    // a server that reads markup still shows, if with visible entities.
    body_markup_ = BodyMarkup::Unknown;
    if (stopping_) return fail_queued(kStopped);
    return send_all(false);
  }
  bool markup = false;
  GVariantIter* iter = nullptr;
  g_variant_get(reply.get(), "(as)", &iter);
  const glib::Owned<GVariantIter, g_variant_iter_free> capabilities(iter);
  const gchar* capability = nullptr;
  // Any entry equal to body-markup turns markup on; the strings are borrowed from the reply.
  while (g_variant_iter_loop(capabilities.get(), "&s", &capability)) {
    markup = markup || g_strcmp0(capability, kBodyMarkup) == 0;
  }
  body_markup_ = markup ? BodyMarkup::On : BodyMarkup::Off;
  send_queued();
}

void FreedesktopPoster::on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the heap shared_ptr that send allocated and frees it when this returns.
  std::unique_ptr<std::shared_ptr<Call>> call(static_cast<std::shared_ptr<Call>*>(data));
  FreedesktopPoster* poster = (*call)->poster;
  --poster->calls_in_flight_;
  poster->finish_notify(*call, G_DBUS_CONNECTION(source), result);
}

void FreedesktopPoster::finish_notify(const std::shared_ptr<Call>& call,
                                      GDBusConnection* connection, GAsyncResult* result) {
  GError* raw_error = nullptr;
  glib::VariantPtr reply(g_dbus_connection_call_finish(connection, result, &raw_error));
  glib::ErrorPtr error(raw_error);
  guint32 id = 0;
  if (reply) g_variant_get(reply.get(), "(u)", &id);
  // id is 0 on failure. tag_answered runs before settling, so calls held under the tag go on even
  // when this post failed, and the next one shows as new.
  if (!call->request.tag.empty()) tag_answered(call->request.tag, id);
  if (!reply) return call->settle(failed(error ? error->message : "no reply"));
  // A server reusing an id ends the wait of the notification it replaced,
  // whether or not the new one is watched.
  if (auto previous = waiting_.find(id); previous != waiting_.end()) {
    const std::shared_ptr<Call> replaced = previous->second;
    waiting_.erase(previous);
    replaced->settle(failed("replaced"));
  }
  if (!call->request.watched) return call->settle(ToastOutcome{ToastOutcome::Kind::Shown, {}, {}});
  // After a stop or a reconnect, no signal for this id can come on the current connection, so the
  // wait would never end.
  if (stopping_ || connection != connection_.get()) return call->settle(failed(kStopped));
  waiting_[id] = call;
}

void FreedesktopPoster::on_bus_signal(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                      const gchar* /*path*/, const gchar* /*interface*/,
                                      const gchar* signal_name, GVariant* parameters,
                                      gpointer data) {
  static_cast<FreedesktopPoster*>(data)->on_signal(signal_name, parameters);
}

// ActionInvoked and ActivationToken carry (id, key or token); the only other subscribed signal,
// NotificationClosed, carries (id, reason). Parameters of any other shape are ignored. A close
// also drops tag entries showing that id, so the next post under the tag is new instead of
// replacing one that is gone.
void FreedesktopPoster::on_signal(const gchar* signal_name, GVariant* parameters) {
  const bool invoked = g_strcmp0(signal_name, "ActionInvoked") == 0;
  const bool token = g_strcmp0(signal_name, "ActivationToken") == 0;
  if ((invoked || token) && !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  if (!invoked && !token && !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
  guint32 id = 0;
  g_variant_get_child(parameters, 0, "u", &id);
  if (!invoked && !token) forget_closed(id);
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return;
  if (token) {
    // Sent just before the ActionInvoked it belongs to (notifications 1.2).
    const gchar* text = nullptr;
    g_variant_get_child(parameters, 1, "&s", &text);
    const std::string_view value(text);
    found->second->activation_token =
        value.size() <= kMaxActivationToken ? std::string(value) : std::string();
    return;
  }
  const std::shared_ptr<Call> call = found->second;
  waiting_.erase(found);
  // Every close reason reports Dismissed.
  if (!invoked) return call->settle(ToastOutcome{ToastOutcome::Kind::Dismissed, {}, {}});
  const gchar* key = nullptr;
  g_variant_get_child(parameters, 1, "&s", &key);
  // "default" is the click on the notification itself.
  std::string argument = g_strcmp0(key, kDefaultAction) == 0 ? std::string() : std::string(key);
  call->settle(ToastOutcome{
      ToastOutcome::Kind::Activated, std::move(argument), {}, std::move(call->activation_token)});
}

void FreedesktopPoster::on_closed(GDBusConnection* /*connection*/,
                                  gboolean /*remote_peer_vanished*/, GError* /*error*/,
                                  gpointer data) {
  // Settles every waiting call and drops the connection; the next send reconnects.
  static_cast<FreedesktopPoster*>(data)->disconnect("the session bus closed");
}

void FreedesktopPoster::fail_queued(const std::string& reason) {
  // The queue is emptied before settling, so settling works on a fixed set of calls.
  std::deque<std::shared_ptr<Call>> calls;
  calls.swap(queued_);
  for (const auto& call : calls) call->settle(failed(reason));
}

bool FreedesktopPoster::connect(std::string& error) {
  // An open connection is reused; anything else first goes through disconnect, which settles
  // waiting calls and drops stale tag ids.
  if (connection_ && !g_dbus_connection_is_closed(connection_.get())) return true;
  disconnect("the session bus closed");
  GError* raw_error = nullptr;
  // A connection of our own: the bus going away must not end the program, as
  // it would with the process-wide shared connection.
  glib::CharsPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  if (!address) {
    error = glib::ErrorPtr(raw_error)->message;
    return false;
  }
  // Authenticates as a client and registers on the message bus, so the connection can call the
  // server's well-known name.
  glib::ObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable_.get(), &raw_error));
  if (!connection) {
    error = glib::ErrorPtr(raw_error)->message;
    return false;
  }
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  connection_ = std::move(connection);
  // Signals are filtered by sender name, interface and path, and GDBus delivers them on the
  // thread-default context, the bus thread's, which run pushed.
  action_subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kBusName, kInterface, "ActionInvoked", kObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, guarded<&FreedesktopPoster::on_bus_signal>, this, nullptr);
  closed_subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kBusName, kInterface, "NotificationClosed", kObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, guarded<&FreedesktopPoster::on_bus_signal>, this, nullptr);
  token_subscription_ = g_dbus_connection_signal_subscribe(
      connection_.get(), kBusName, kInterface, "ActivationToken", kObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, guarded<&FreedesktopPoster::on_bus_signal>, this, nullptr);
  closed_handler_ = g_signal_connect(connection_.get(), "closed",
                                     G_CALLBACK(guarded<&FreedesktopPoster::on_closed>), this);
  return true;
}

void FreedesktopPoster::forget_closed(std::uint32_t id) {
  std::erase_if(tagged_, [id](const auto& entry) {
    // An entry with a Notify in flight keeps its id and held calls, since the reply will set a new
    // id.
    return entry.second.id == id && !entry.second.in_flight;
  });
}

// Runs with or without a connection: inside connect, in run at shutdown, and when the bus closes.
// Waiting calls fail with the reason, and the capabilities are forgotten unless a reply is still
// due.
void FreedesktopPoster::disconnect(const std::string& reason) {
  for (auto& [id, call] : waiting_) call->settle(failed(reason));
  waiting_.clear();
  // Ids of a connection that is gone mean nothing; a Notify still under way
  // keeps its entry, for the toasts held behind it.
  std::erase_if(tagged_, [](const auto& entry) { return !entry.second.in_flight; });
  if (body_markup_ != BodyMarkup::Asking) body_markup_ = BodyMarkup::Unknown;
  if (!connection_) return;
  g_dbus_connection_signal_unsubscribe(connection_.get(), action_subscription_);
  g_dbus_connection_signal_unsubscribe(connection_.get(), closed_subscription_);
  g_dbus_connection_signal_unsubscribe(connection_.get(), token_subscription_);
  g_signal_handler_disconnect(connection_.get(), closed_handler_);
  action_subscription_ = closed_subscription_ = token_subscription_ = 0;
  closed_handler_ = 0;
  connection_.reset();
}

}  // namespace zentario::notifications::linux
