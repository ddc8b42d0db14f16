/*
 * Carries out the notification commands a page sends over the bridge. The module owns a shared
 * State holding the services, the listener list, the action types and a random generator; worker
 * tasks keep that state alive through a shared pointer, while a watched toast's outcome handler
 * holds only a weak one and finds it gone after the module is destroyed. notify reads the options,
 * builds a ToastRequest and hands it to the poster; when an actionPerformed listener exists at
 * that moment, a click is sent back as an event carrying the complete options record. Permission
 * and removal commands answer on a worker without touching the desktop.
 */
#include "notifications/notification_module.h"

#include <exception>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

#include "base/log.h"
#include "bridge/command_table.h"
#include "bridge/exception_barrier.h"
#include "bridge/record_reader.h"
#include "notifications/action_types.h"
#include "notifications/listener_list.h"
#include "notifications/notification_options.h"
#include "notifications/page_script_template.h"
#include "notifications/platform.h"
#include "notifications/toast_identity.h"
#include "zentario_notifications_embedded.h"

namespace zentario::notifications {

using bridge::invalid_type_text;
using bridge::Json;
using bridge::read_integer;

namespace {

// The same event name decides whether a toast is watched and addresses the click report.
constexpr std::string_view kActionPerformed = "actionPerformed";

// Checks each item without acting on it: an item is a map with an id or a one-element sequence
// holding the id, and the id must fit in int32. [{"id": 5}, [7]] passes; [{"name": 1}] fails at
// path [0].
Expected<void> check_remove_active_items(const Json& list) {
  if (!list.is_array()) return make_error(invalid_type_text(list, "a sequence", ""));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& item = list[i];
    const std::string path = "[" + std::to_string(i) + "]";
    const Json* id = nullptr;
    if (item.is_object() && item.contains("id")) id = &item["id"];
    if (item.is_array() && item.size() == 1) id = &item[0];
    if (!id) return make_error(invalid_type_text(item, "a map with an integer id", path));
    if (!read_integer(*id, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max())) {
      return make_error(invalid_type_text(*id, "a signed 32-bit integer", path + ".id"));
    }
  }
  return {};
}

}  // namespace

// enable_shared_from_this lets notify give the poster a weak reference, so a pending toast never
// keeps the state alive.
struct NotificationModule::State : std::enable_shared_from_this<State> {
  Services services;
  ListenerList listeners;
  ActionTypeTable action_types;

  // std::mt19937 does not guard itself, so each draw in random_id takes this lock.
  std::mutex random_mutex;
  std::mt19937 random{std::random_device{}()};

  std::int32_t random_id() {
    std::lock_guard lock(random_mutex);
    // Any 32-bit output may come out, so values above 2147483647 become negative ids; ids already
    // given are not checked against.
    return static_cast<std::int32_t>(random());
  }

  void notify(const bridge::Arguments& args, const bridge::AnswerSink& answer);
};

void NotificationModule::State::notify(const bridge::Arguments& args,
                                       const bridge::AnswerSink& answer) {
  auto options_json = args.member("options");
  if (!options_json) return answer.reject(options_json.error());
  auto read = read_notification_options(*options_json);
  if (!read) return answer.reject(bridge::invalid_args_error("notify", "options", read.error()));
  NotificationOptions options = std::move(*read);
  // Filled before the record is built below, so the options reported on a click always carry an
  // id.
  if (!options.id) options.id = random_id();

  ToastRequest request;
  // A missing title falls back to the product name; a missing body becomes empty text.
  request.title = options.title.value_or(services.product_name);
  request.body = options.body.value_or(std::string());
  request.sound = options.sound;
  // The listener lock and the action-type lock are taken one after the other.
  request.watched = listeners.has(kActionPerformed);
  if (request.watched && options.action_type_id) {
    // An unknown action type id leaves the toast without buttons instead of failing the call.
    if (auto actions = action_types.actions_of(*options.action_type_id)) {
      for (Action& action : *actions) {
        request.buttons.push_back(ToastButton{std::move(action.title), std::move(action.id)});
      }
    }
  }
  // The folder is looked up on each notify; if it cannot be found, the call is rejected before
  // anything is posted.
  const auto folder = services.executable_folder();
  if (!folder) return answer.reject(folder.error());
  request.identity = toast_identity(*folder, services.application_identifier);

  ToastOutcomeHandler done = [](ToastOutcome) {};  // an unwatched toast's outcome is nobody's
  if (request.watched) {
    // The poster may report after the module is gone.
    done = [weak = weak_from_this(),
            record = notification_options_to_json(options)](ToastOutcome outcome) {
      if (outcome.kind != ToastOutcome::Kind::Activated) return;  // dismissed or failed
      const auto self = weak.lock();
      if (!self) return;
      try {
        // An empty argument is reported as the action id "tap"; any other argument is passed on as
        // the action id.
        const Json payload = {{"actionId", outcome.argument.empty() ? "tap" : outcome.argument},
                              {"inputValue", nullptr},
                              {"notification", record}};
        self->listeners.deliver(kActionPerformed, payload);
      } catch (const std::exception& error) {
        log_line(std::string("a notification's click was lost: ") + error.what());
      }
    };
  }
  // Posted here, on the delivering thread, so toasts keep the page's order;
  // the poster never waits for the desktop's service. It fails only when a
  // watched toast's thread cannot start: then nothing is posted.
  if (auto posted = services.poster->post(std::move(request), std::move(done)); !posted) {
    return answer.reject(posted.error());
  }
  answer.resolve(nullptr);
}

// The state is created before the services are moved into it; the module keeps only a reference to
// workers.
NotificationModule::NotificationModule(Services services, bridge::TaskRunner& workers)
    : state_(std::make_shared<State>()),
      workers_(workers),
      // Both platforms answer permission with a constant "granted", so the
      // page takes it as granted without asking, on Linux as on Windows.
      page_script_(fill_windows_placeholder(kNotificationApiScript, true)) {
  state_->services = std::move(services);
}

std::unique_ptr<NotificationModule> NotificationModule::create(std::string product_name,
                                                               std::string application_identifier,
                                                               std::shared_ptr<ToastPoster> poster,
                                                               bridge::TaskRunner& workers) {
  Services services;
  services.poster = std::move(poster);
  services.product_name = std::move(product_name);
  services.application_identifier = std::move(application_identifier);
  // Bound to the platform's executable_folder, which on Linux reads /proc/self/exe.
  services.executable_folder = [] { return executable_folder(); };
  return std::make_unique<NotificationModule>(std::move(services), workers);
}

bridge::Commands NotificationModule::commands() {
  using Self = NotificationModule;
  // Built once and shared by every module; bind_commands ties the member pointers to this
  // instance. The two listener commands return an Expected value wrapped by answers_with, while
  // the others answer through the invocation themselves.
  static const bridge::CommandTable<Self> table = {
      {"notify", &Self::notify},
      {"register_listener", bridge::answers_with<Self>(&Self::register_listener)},
      {"remove_listener", bridge::answers_with<Self>(&Self::remove_listener)},
      {"request_permission", &Self::request_permission},
      {"is_permission_granted", &Self::is_permission_granted},
      {"register_action_types", &Self::register_action_types},
      {"remove_active", &Self::remove_active},
  };
  return bridge::bind_commands(table, *this);
}

void NotificationModule::notify(const bridge::Invocation& call) {
  state_->notify(call.args, call.answer);
}

// Both arguments are read before anything changes, so a bad handler leaves the list untouched.
Expected<Json> NotificationModule::register_listener(const bridge::Invocation& call) {
  auto event = call.args.string("event");
  if (!event) return make_error(event.error());
  auto channel = call.args.channel("handler");
  if (!channel) return make_error(channel.error());
  state_->listeners.add(std::move(*event), std::move(*channel));
  return Json(nullptr);
}

// Removing a pair that was never registered still succeeds.
Expected<Json> NotificationModule::remove_listener(const bridge::Invocation& call) {
  auto event = call.args.string("event");
  if (!event) return make_error(event.error());
  auto channel_id = call.args.u32("channelId");
  if (!channel_id) return make_error(channel_id.error());
  state_->listeners.remove(*event, *channel_id);
  return Json(nullptr);
}

void NotificationModule::request_permission(const bridge::Invocation& call) {
  // The answer is fixed, but it still goes through a worker like the other answering commands.
  bridge::spawn_answering(workers_, call, [answer = call.answer] { answer.resolve("granted"); });
}

void NotificationModule::is_permission_granted(const bridge::Invocation& call) {
  bridge::spawn_answering(workers_, call, [answer = call.answer] { answer.resolve(true); });
}

void NotificationModule::register_action_types(const bridge::Invocation& call) {
  // State, arguments and answer are captured by value, so the task can finish after the module is
  // destroyed.
  bridge::spawn_answering(workers_, call, [state = state_, args = call.args, answer = call.answer] {
    auto types_json = args.member("types");
    if (!types_json) return answer.reject(types_json.error());
    auto types = read_action_types(*types_json);
    if (!types) {
      return answer.reject(bridge::invalid_args_error(args.command(), "types", types.error()));
    }
    // Types are registered only after the whole list has been read, so one bad entry registers
    // none.
    state->action_types.register_types(std::move(*types));
    answer.resolve(nullptr);
  });
}

// Delivered notifications stay where the desktop keeps them; the argument is
// still checked.
void NotificationModule::remove_active(const bridge::Invocation& call) {
  bridge::spawn_answering(workers_, call, [args = call.args, answer = call.answer] {
    // A missing notifications member is accepted with nothing checked.
    if (auto list = args.optional_member("notifications")) {
      if (auto checked = check_remove_active_items(*list); !checked) {
        return answer.reject(
            bridge::invalid_args_error(args.command(), "notifications", checked.error()));
      }
    }
    answer.resolve(nullptr);
  });
}

}  // namespace zentario::notifications
