// Handling a call in order: invoke key, access list, module lookup; every
// refusal text the page can receive.
#include <gtest/gtest.h>

#include <optional>

#include "bridge/answer.h"
#include "bridge/call_handler.h"
#include "bridge/worker_pool.h"
#include "config/access_list.h"
#include "support/fake_web_view.h"
#include "test_modules.h"

namespace zentario::bridge {
namespace {

using testing::FakeWebView;
using testing::RecordingModule;

// Twenty characters long; the wrong keys below differ from it by the case of the last letter, by
// one missing or one extra character, or by being doubled.
constexpr const char* kKey = "k3y-0123456789abcdef";
constexpr const char* kApp = "https://app.zentario.ai/chat";

url::Url address(std::string_view text) { return *url::Url::parse(text); }

class CallHandlingTest : public ::testing::Test {
 protected:
  // Four modules are registered, two of them named window; each module records into seen_ what
  // reaches it, so an empty seen_ proves no call got that far.
  CallHandlingTest() : seen_(std::make_shared<std::vector<std::string>>()) {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(
        std::make_unique<RecordingModule>("opener", std::vector<std::string>{"open_url"}, seen_));
    modules.push_back(std::make_unique<RecordingModule>(
        "notification", std::vector<std::string>{"notify", "request_permission"}, seen_));
    modules.push_back(std::make_unique<RecordingModule>(
        "window", std::vector<std::string>{"title", "set_title", "start_dragging"}, seen_));
    // A second module of the same name is never reached.
    modules.push_back(
        std::make_unique<RecordingModule>("window", std::vector<std::string>{"title"}, seen_));
    // The handler is built after the module list so the list can be handed over by move, along
    // with the access list for app.zentario.ai and kKey.
    handler_ = std::make_unique<CallHandler>(*config::make_access_list("app.zentario.ai"), kKey,
                                             OriginClassifier(address("https://app.zentario.ai/")),
                                             std::move(modules));
  }

  // The answer, or nullopt when the call was dropped.
  std::optional<Answer> call(std::string command, std::string_view page = kApp,
                             std::string key = kKey, std::string window_label = "main",
                             host::Headers headers = {}) {
    // Stays nullopt unless the sink is called during handle, so a dropped call returns nullopt;
    // this holds only because these modules answer before handle returns.
    std::optional<Answer> answer;
    // Callback id 1 and error id 2 are fixed; the payload is an empty object and the headers are
    // empty unless a test passes some.
    CallRequest request{std::move(command), 1, 2, std::move(key), address(page), Json::object(),
                        std::move(headers)};
    // A new view per call carries the window label, which takes part in the refusal decision, as
    // the settings case below shows.
    handler_->handle(std::move(request), std::make_shared<FakeWebView>(window_label),
                     make_answer_sink([&](Answer a) { answer = std::move(a); }));
    return answer;
  }

  std::shared_ptr<std::vector<std::string>> seen_;
  std::unique_ptr<CallHandler> handler_;
};

// One refusal: the command, the page and window it comes from, and the exact error text expected
// back.
struct RefusalCase {
  const char* command;
  const char* page;
  const char* window_label;
  const char* text;
};

// Three refusal texts appear: a foreign origin, a plain http page or the settings window get the
// ACL text even for greet; an unknown plugin name such as tray gets plugin not found, not the ACL
// text; unknown commands get Command not found, and an empty command leaves two spaces because the
// name is inserted as is. A command without a bar or with an extra bar part is refused under its
// full name.
TEST_F(CallHandlingTest, RefusesWithTheFixedTexts) {
  const RefusalCase cases[] = {
      {"plugin:notification|notify", "https://abc.supabase.co/", "main",
       "Command plugin:notification|notify not allowed by ACL"},
      {"plugin:notification|notify", kApp, "settings",
       "Command plugin:notification|notify not allowed by ACL"},
      {"plugin:opener|open_url", kApp, "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|reveal_item_in_dir", kApp, "main",
       "Command plugin:opener|reveal_item_in_dir not allowed by ACL"},
      {"plugin:window|start_dragging", kApp, "main",
       "Command plugin:window|start_dragging not allowed by ACL"},
      {"plugin:window|set_title", kApp, "main",
       "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:notification", kApp, "main", "Command plugin:notification not allowed by ACL"},
      {"plugin:notification|notify|x", kApp, "main",
       "Command plugin:notification|notify|x not allowed by ACL"},
      {"plugin:tray|set_title", kApp, "main", "plugin tray not found"},
      {"plugin:tray|new", kApp, "main", "plugin tray not found"},
      {"plugin:notification|batch", kApp, "main", "Command batch not found"},
      {"plugin:notification|get_active", kApp, "main", "Command get_active not found"},
      {"greet", kApp, "main", "Command greet not found"},
      {"", kApp, "main", "Command  not found"},
      {"greet", "https://abc.supabase.co/", "main", "Command greet not allowed by ACL"},
      {"greet", "http://app.zentario.ai/", "main", "Command greet not allowed by ACL"},
  };
  // All cases run against the same handler, so seen_ collects across them and the single emptiness
  // check after the loop covers every case.
  for (const auto& c : cases) {
    const auto answer = call(c.command, c.page, kKey, c.window_label);
    ASSERT_TRUE(answer.has_value()) << c.command;
    EXPECT_EQ(answer->kind, Answer::Kind::Error) << c.command;
    // Refusal texts arrive as JSON strings, so the comparison is with Json(text), not the bare
    // characters.
    EXPECT_EQ(answer->value, Json(c.text)) << c.command << " from " << c.page;
  }
  // Refused commands never reached a module's handler, nor did the commands
  // a module does not have (batch and get_active).
  EXPECT_TRUE(seen_->empty());
}

// The second module named window also lists title, yet seen_ holds exactly two entries, so only
// the first registered window module received the call, and with the bare command without the
// plugin prefix.
TEST_F(CallHandlingTest, GrantedCallsReachTheFirstModuleOfThatNameWithTheBareCommand) {
  auto answer = call("plugin:notification|notify");
  ASSERT_TRUE(answer.has_value());
  // The value has the shape RecordingModule resolves with: the module name and the command it was
  // given.
  EXPECT_EQ(answer->value, (Json{{"module", "notification"}, {"command", "notify"}}));

  answer = call("plugin:window|title");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->kind, Answer::Kind::Value);
  EXPECT_EQ(*seen_, (std::vector<std::string>{"notification|notify", "window|title"}));
}

TEST_F(CallHandlingTest, WrongKeyDropsTheCallWithoutAnswer) {
  // Each key must fail, so the check compares the whole string exactly: empty, one letter's case
  // changed, one character short, a trailing space, and the key twice over.
  const std::string wrong_keys[] = {"", "k3y-0123456789abcdeF", "k3y-0123456789abcde",
                                    "k3y-0123456789abcdef ", std::string(kKey) + kKey};
  for (const auto& key : wrong_keys) {
    // A wrong key gets no answer at all, not even an error, for a granted command, a refused one
    // and the exempt channel fetch alike.
    EXPECT_FALSE(call("plugin:notification|notify", kApp, key).has_value()) << key;
    // Even a refusal would tell the page something; there is none.
    EXPECT_FALSE(call("plugin:opener|open_url", kApp, key).has_value()) << key;
    // The channel fetch is exempt from the access list but not from the key check.
    EXPECT_FALSE(call("plugin:__channel__|fetch", kApp, key).has_value()) << key;
  }
  EXPECT_TRUE(seen_->empty());
}

TEST_F(CallHandlingTest, ChannelFetchIsExemptFromTheAccessList) {
  // Not granted to anyone, yet it reaches the channel module.
  auto answer = call("plugin:__channel__|fetch", "https://abc.supabase.co/");
  ASSERT_TRUE(answer.has_value());
  // This error comes from the channel module itself, which shows the call from a foreign origin
  // passed the access list.
  EXPECT_EQ(answer->value, Json("missing Zentario-Channel-Id header"));

  // The lowercase header name is still found, so the header lookup ignores case; the value x1 then
  // fails the numeric check.
  answer = call("plugin:__channel__|fetch", kApp, kKey, "main", {{"zentario-channel-id", "x1"}});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value, Json("Zentario-Channel-Id header value must be a numeric string"));

  // 77 is numeric, but nothing was parked under it in this handler.
  answer = call("plugin:__channel__|fetch", kApp, kKey, "main", {{"Zentario-Channel-Id", "77"}});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value, Json("no channel data under id 77"));

  // Only the exact fetch command is exempt.
  answer = call("plugin:__channel__|fetch|x", "https://abc.supabase.co/");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value, Json("Command plugin:__channel__|fetch|x not allowed by ACL"));
}

// Twenty calls on a two-thread pool; sinks may run on worker threads, so answers is guarded by
// mutex and the test waits for all twenty before the pool leaves scope.
TEST(CallHandlingWorkers, AnswerFromAWorkerArrivesExactlyOnce) {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<Answer> answers;
  {
    WorkerPool workers(2);
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<testing::WorkerModule>(workers));
    // The handler lives inside the block with the pool, so both are destroyed before the answers
    // are checked.
    CallHandler handler(*config::make_access_list("app.zentario.ai"), kKey,
                        OriginClassifier(address("https://app.zentario.ai/")), std::move(modules));
    for (int i = 0; i < 20; ++i) {
      handler.handle(
          CallRequest{"plugin:notification|notify", 1, 2, kKey, address(kApp), Json::object(), {}},
          std::make_shared<FakeWebView>(), make_answer_sink([&](Answer a) {
            std::lock_guard lock(mutex);
            answers.push_back(std::move(a));
            done.notify_all();
          }));
    }
    std::unique_lock lock(mutex);
    // The predicate is checked again after each wakeup, so answers that came before the wait
    // began, or a spurious wakeup, cannot end the wait early or late.
    done.wait(lock, [&] { return answers.size() == 20; });
  }  // the pool finishes its work before it goes
  // Still twenty after the pool is gone, so no call was answered a second time during shutdown.
  ASSERT_EQ(answers.size(), 20u);
  for (const auto& answer : answers) EXPECT_EQ(answer.value, Json("the answer"));
}

}  // namespace
}  // namespace zentario::bridge
