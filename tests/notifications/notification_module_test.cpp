// The notification module's commands, with a poster of the test's own that
// answers each watched toast by its title.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "bridge/worker_pool.h"
#include "notifications/notification_module.h"
#include "notifications/serial_toast_poster.h"
#include "support/allocation_limit.h"
#include "support/module_caller.h"

namespace zentario::notifications {
namespace {

using bridge::Json;

// Watched toasts titled "tap", "button:<id>", "dismiss" or "fail" end that way.
class ScriptedPoster final : public ToastPoster {
 public:
  Expected<void> post(ToastRequest request, ToastOutcomeHandler done) override {
    ToastOutcome outcome{ToastOutcome::Kind::Shown, {}, {}};
    // Each post records the request and then calls done before returning, so an outcome reaches
    // the module on the posting thread, inside post. Unwatched toasts always end Shown whatever
    // their title. For watched ones the checks run in order: "button:r" yields Activated with
    // argument "r", because substr(7) drops the seven characters of "button:". "tap" yields
    // Activated with an empty argument.
    if (request.watched) {
      if (request.title == "tap") outcome = {ToastOutcome::Kind::Activated, "", {}};
      if (request.title.starts_with("button:")) {
        outcome = {ToastOutcome::Kind::Activated, request.title.substr(7), {}};
      }
      if (request.title == "dismiss") outcome = {ToastOutcome::Kind::Dismissed, {}, {}};
      if (request.title == "fail") outcome = {ToastOutcome::Kind::Failed, {}, "refused"};
    }
    {
      // The request is pushed and waiters are woken under the lock. The handler runs only after
      // the lock is released, so a handler that posts again cannot deadlock on the non-recursive
      // mutex_.
      std::lock_guard lock(mutex_);
      posted_.push_back(request);
      changed_.notify_all();
    }
    done(outcome);
    return {};
  }
  // Waits up to 20 seconds for at least count requests and returns a copy of all posted so far. On
  // timeout it returns fewer, which the callers' size assertions then catch.
  std::vector<ToastRequest> wait_for_posts(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return posted_.size() >= count; });
    return posted_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ToastRequest> posted_;
};

class NotificationModuleTest : public ::testing::Test {
 protected:
  // The module shares poster_ and workers_ with the fixture. folder supplies the executable
  // folder, which decides whether posted toasts carry an identity.
  NotificationModule make_module(std::function<Expected<std::string>()> folder) {
    return NotificationModule(NotificationModule::Services{"ZENTARIO AI", "ai.zentario.desktop",
                                                           poster_, std::move(folder)},
                              workers_);
  }

  // Fails the test unless the module both handled the command and produced an answer. In that case
  // it returns an Error answer reading "no answer", so the caller's own checks fail instead of
  // reading an empty optional.
  bridge::Answer call(const std::string& command, const Json& arguments) {
    bool handled = false;
    const auto answer = caller_.call(module_, command, arguments, &handled);
    EXPECT_TRUE(handled && answer) << command;
    return answer.value_or(bridge::Answer{bridge::Answer::Kind::Error, "no answer", {}});
  }

  // Waits for count scripts run in the view and keeps only those that parse as channel messages,
  // so the result can hold fewer than count.
  std::vector<Json> page_messages(std::size_t count) {
    std::vector<Json> messages;
    for (const std::string& script : caller_.view().wait_for_scripts(count)) {
      if (auto message = testing::channel_message(script)) messages.push_back(*message);
    }
    return messages;
  }

  // Declaration order matters here: workers_ and poster_ must come before module_, whose
  // initializer uses both through make_module, because members are initialised in declaration
  // order.
  bridge::WorkerPool workers_{2};
  std::shared_ptr<ScriptedPoster> poster_ = std::make_shared<ScriptedPoster>();
  NotificationModule module_ =
      make_module([] { return Expected<std::string>(std::string(R"(C:\app\target\debug)")); });
  testing::ModuleCaller caller_;
};

TEST_F(NotificationModuleTest, ConstantAnswersAndUnprovidedCommands) {
  EXPECT_EQ(module_.name(), "notification");
  // The two permission commands answer constants without asking the system.
  EXPECT_EQ(call("request_permission", Json::object()).value, "granted");
  EXPECT_EQ(call("is_permission_granted", Json::object()).value, true);
  // None of these names is handled. "Notify" shows that command names are matched with case, and
  // the empty name is rejected too.
  for (const char* command :
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "list_channels", "permission_state", "show", "Notify", ""}) {
    // handled starts true, so the check below proves the caller cleared it rather than left it
    // unset.
    bool handled = true;
    caller_.call(module_, command, Json::object(), &handled);
    EXPECT_FALSE(handled) << command;
  }
}

TEST_F(NotificationModuleTest, ArgumentErrorsUseTheBridgesTexts) {
  struct ErrorCase {
    const char* command;
    Json arguments;
    const char* error;
  };
  const std::vector<ErrorCase> cases = {
      {"notify", Json::object(), "command notify missing required key options"},
      {"notify",
       {{"options", nullptr}},
       "invalid args `options` for command `notify`: invalid type: null, expected a notification "
       "options map"},
      {"notify",
       {{"options", {{"silent", nullptr}}}},
       "invalid args `options` for command `notify`: invalid type: null, expected a boolean at "
       "\"silent\""},
      {"notify",
       {{"options", 5}},
       "invalid args `options` for command `notify`: invalid type: integer `5`, expected a "
       "notification options map"},
      {"register_action_types", Json::object(),
       "command register_action_types missing required key types"},
      {"register_action_types",
       {{"types", {{{"actions", Json::array()}}}}},
       "invalid args `types` for command `register_action_types`: missing field `id` at "
       "\"[0]\""},
      {"remove_active",
       {{"notifications", {{{"id", "x"}}}}},
       "invalid args `notifications` for command `remove_active`: invalid type: string \"x\", "
       "expected a signed 32-bit integer at \"[0].id\""},
      {"register_listener",
       {{"event", "actionPerformed"}, {"handler", "7"}},
       "invalid args `handler` for command `register_listener`: invalid channel value `7`, "
       "expected a string in the `__CHANNEL__:ID` format"},
      {"remove_listener",
       {{"event", "actionPerformed"}},
       "command remove_listener missing required key channelId"},
  };
  // Each text is compared in full, so a change to the wording or to the reported path (such as
  // "[0].id") breaks the test.
  for (const ErrorCase& error_case : cases) {
    const bridge::Answer answer = call(error_case.command, error_case.arguments);
    EXPECT_FALSE(answer.ok()) << error_case.arguments;
    EXPECT_EQ(answer.value, error_case.error) << error_case.arguments;
  }
  // A missing or null notifications list, or a list of entries, is accepted, and remove_active
  // answers null.
  for (const Json& fine : {Json::object(), Json{{"notifications", nullptr}},
                           Json{{"notifications", {{{"id", 1}}, {2}}}}}) {
    EXPECT_TRUE(call("remove_active", fine).value.is_null()) << fine;
  }
}

TEST_F(NotificationModuleTest, UnwatchedToastTakesTitleBodySoundAndIdentity) {
  call("register_action_types",
       {{"types", {{{"id", "msg"}, {"actions", {{{"id", "a"}, {"title", "A"}}}}}}}});
  // With options left empty, the title falls back to the application name given in Services, the
  // body is empty and no sound is set.
  EXPECT_TRUE(call("notify", {{"options", Json::object()}}).value.is_null());
  EXPECT_TRUE(
      call("notify",
           {{"options",
             {{"title", ""}, {"body", "b & <c>"}, {"sound", "Mail"}, {"actionTypeId", "msg"}}}})
          .ok());
  const auto posted = poster_->wait_for_posts(2);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].title, "ZENTARIO AI");
  EXPECT_EQ(posted[0].body, "");
  EXPECT_EQ(posted[0].sound, std::nullopt);
  // A development build's folder: no identity, so Windows uses the fallback.
  EXPECT_EQ(posted[0].identity, std::nullopt);
  EXPECT_FALSE(posted[0].watched);
  // An explicit empty title is kept, so the fallback applies only when the title is left out.
  EXPECT_EQ(posted[1].title, "");
  EXPECT_EQ(posted[1].body, "b & <c>");
  EXPECT_EQ(posted[1].sound, "Mail");
  // No listener is registered in this test, so both toasts are unwatched. The registered "msg"
  // type therefore adds no buttons.
  EXPECT_TRUE(posted[1].buttons.empty());  // buttons only for watched toasts
}

TEST_F(NotificationModuleTest, ExecutableFolderFailureRejectsTheCall) {
  NotificationModule module =
      make_module([] { return Expected<std::string>(Error{"No such file"}); });
  // The folder function fails, and its error text becomes the call's error unchanged.
  const auto answer = caller_.call(module, "notify", {{"options", Json::object()}});
  EXPECT_EQ(testing::error_of(answer), "No such file");
}

// A command carried out on a worker that runs out of memory still answers
// its call; before, the task's failure was only logged and the page waited.
TEST_F(NotificationModuleTest, AWorkerTaskOutOfMemoryAnswersItsCall) {
  Json types = Json::array();
  // 20000 single-member type records, which by the comment below take about 2 MB.
  for (int i = 0; i < 20000; ++i) types.push_back({{"id", std::to_string(i)}});
  std::optional<bridge::Answer> answer;
  {
    // Limits allocations to 1 MiB, half of what the types need. The enclosing block lifts the
    // limit before the follow-up call.
    const testing::AllocationLimit limit(1 << 20);  // the types take 2 MB
    answer = caller_.call(module_, "register_action_types", {{"types", std::move(types)}});
  }
  // The worker's allocation failure is turned into an error answer with this fixed text, rather
  // than leaving the call unanswered.
  EXPECT_EQ(testing::error_of(answer), "the command failed: out of memory");
  // The module goes on serving.
  EXPECT_EQ(call("request_permission", Json::object()).value, "granted");
}

// A watched toast whose thread cannot start fails the notify call with the
// system's text, and nothing is shown.
TEST_F(NotificationModuleTest, AWatchedToastThatCannotStartFailsTheCall) {
  // This error code is what std::thread reports when the system cannot create a thread.
  const std::error_code no_thread = std::make_error_code(std::errc::resource_unavailable_try_again);
  auto shown = std::make_shared<std::atomic<int>>(0);
  // The second function given to SerialToastPoster starts a watched toast's thread. Here it always
  // throws, and the first function counts shows.
  NotificationModule module(
      NotificationModule::Services{
          "ZENTARIO AI", "ai.zentario.desktop",
          std::make_shared<SerialToastPoster>(
              [shown](const ToastRequest&) {
                ++*shown;
                return ToastOutcome{ToastOutcome::Kind::Shown, {}, {}};
              },
              [no_thread](std::function<void()>) { throw std::system_error(no_thread); }),
          [] { return Expected<std::string>(std::string("/opt/zentario-ai")); }},
      workers_);
  // A listener is registered first, so the notify below is watched and goes through the throwing
  // thread starter.
  ASSERT_TRUE(caller_.call(module, "register_listener",
                           {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}}));
  // The notify call fails with the error code's own message text.
  EXPECT_EQ(testing::error_of(caller_.call(module, "notify", {{"options", {{"title", "w"}}}})),
            no_thread.message());
  // A show count of zero proves the failed post never reached the show function.
  EXPECT_EQ(*shown, 0);
}

TEST_F(NotificationModuleTest, WatchedToastsReportToEveryListenerInOrder) {
  // Channel 1 is registered twice for actionPerformed, and channel 2 only for another event. That
  // gives three actionPerformed entries: 1, 3 and 1 again.
  call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}});
  call("register_listener", {{"event", "other"}, {"handler", "__CHANNEL__:2"}});
  call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:3"}});
  call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}});
  call("register_action_types",
       {{"types", {{{"id", "msg"}, {"actions", {{{"id", "r"}, {"title", "Reply"}}}}}}}});

  // Dismissed and failed toasts report nothing.
  call("notify", {{"options", {{"title", "dismiss"}}}});
  call("notify", {{"options", {{"title", "fail"}}}});
  // Waiting here orders the posts. Dismissed and failed toasts send no messages, so the three
  // scripts awaited later all come from the button toast.
  poster_->wait_for_posts(2);
  call("notify", {{"options", {{"title", "button:r"}, {"actionTypeId", "msg"}, {"id", 9}}}});
  const auto posted = poster_->wait_for_posts(3);
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_TRUE(posted[2].watched);
  // Watched toasts get the registered type's actions as buttons, each holding the action's title
  // and id.
  EXPECT_EQ(posted[2].buttons, (std::vector<ToastButton>{{"Reply", "r"}}));

  // One script per actionPerformed entry (1, 3 and the duplicate 1), and none for channel 2.
  const auto scripts = caller_.view().wait_for_scripts(3);
  ASSERT_EQ(scripts.size(), 3u);
  for (const std::string& script : scripts) {
    const auto message = testing::channel_message(script);
    ASSERT_TRUE(message) << script;
    EXPECT_EQ((*message)["actionId"], "r");
    EXPECT_EQ((*message)["notification"]["id"], 9);
    // The notification member holds all 23 options members, the same count as the written-back
    // record in the options tests, with the id 9 the call supplied.
    EXPECT_EQ((*message)["notification"].size(), 23u);
  }

  // remove_listener removes both entries of channel 1; a tap now reaches channel 3 only.
  call("remove_listener", {{"event", "actionPerformed"}, {"channelId", 1}});
  call("notify", {{"options", {{"title", "tap"}}}});
  // Exactly one new script arrives after the removal, and it is for channel 3.
  const auto after = caller_.view().wait_for_scripts(4);
  ASSERT_EQ(after.size(), 4u);
  // An activation with an empty argument is reported with actionId "tap".
  EXPECT_EQ((*testing::channel_message(after[3]))["actionId"], "tap");
}

TEST_F(NotificationModuleTest, LeftOutIdsAreDrawnAtRandomAndWrittenBack) {
  call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}});
  std::set<std::int64_t> ids;
  // No id is given, so each notify draws one, and the message reports the drawn id.
  for (int i = 0; i < 8; ++i) call("notify", {{"options", {{"title", "tap"}}}});
  for (const Json& message : page_messages(8))
    ids.insert(message["notification"]["id"].get<std::int64_t>());
  // Eight draws of 32 bits: equal ones would point at a constant, not a random source.
  EXPECT_GE(ids.size(), 7u);
}

TEST_F(NotificationModuleTest, PageScriptTakesPermissionAsGranted) {
  const std::string_view script = module_.page_script();
  // No template placeholders may remain in the page script after substitution.
  EXPECT_EQ(script.find("__TEMPLATE_"), std::string_view::npos);
  // The permission check is written into the script as a literal true.
  EXPECT_NE(script.find("if (true)"), std::string_view::npos);
  EXPECT_NE(script.find("window.Notification"), std::string_view::npos);
}

}  // namespace
}  // namespace zentario::notifications
