// The window shell's app module: identity answers and listeners.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "bridge/channel.h"
#include "bridge/document_generations.h"
#include "shell/app_module.h"
#include "support/module_caller.h"

namespace zentario::shell {
namespace {

using bridge::Answer;
using bridge::Json;

// handled_ is passed to every call and, as the first test shows, becomes true when the module
// recognised the command and false when it did not; channels is the target handed to the call,
// null unless a test needs channel handles.
class AppModuleTest : public ::testing::Test {
 protected:
  std::optional<Answer> call(std::string command, Json args = Json::object(),
                             std::shared_ptr<bridge::Channel::Target> channels = nullptr) {
    return caller_.call(module_, command, std::move(args), &handled_, std::move(channels));
  }

  zentario::testing::ModuleCaller caller_;
  AppModule module_{AppInfo{"ZENTARIO AI", "1.0.1", "ai.zentario.desktop", std::nullopt}};
  bool handled_ = false;
};

TEST_F(AppModuleTest, AnswersIdentityQueries) {
  // Each identity command must be recognised and answer a plain value; bundle_type answers null
  // and multiple windows are reported as unsupported.
  const std::pair<const char*, Json> cases[] = {
      {"name", "ZENTARIO AI"},
      {"version", "1.0.1"},
      {"identifier", "ai.zentario.desktop"},
      {"vessa_version", std::string(kShellVersion)},
      {"bundle_type", nullptr},
      {"supports_multiple_windows", false},
  };
  for (const auto& [command, want] : cases) {
    const auto answer = call(command);
    ASSERT_TRUE(answer.has_value()) << command;
    EXPECT_TRUE(handled_);
    EXPECT_EQ(answer->kind, Answer::Kind::Value) << command;
    EXPECT_EQ(answer->value, want) << command;
  }
  // An unknown command gives no answer at all and leaves handled_ false, rather than answering
  // with an error value.
  EXPECT_FALSE(call("set_name").has_value());
  EXPECT_FALSE(handled_);
}

TEST_F(AppModuleTest, ListenersAreRegisteredAndRemoved) {
  // Each registration returns a fresh unsigned id even for the same event, and removing by that id
  // answers null.
  auto first = call("register_listener", {{"event", "focus"}, {"handler", "__CHANNEL__:5"}});
  auto second = call("register_listener", {{"event", "focus"}, {"handler", "__CHANNEL__:6"}});
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->value.is_number_unsigned());
  EXPECT_NE(first->value, second->value);
  EXPECT_EQ(call("remove_listener", {{"event", "focus"}, {"id", first->value}})->value, nullptr);

  // The handler must be a channel reference; the bare text 5 is refused with an invalid-args text
  // as the answer value, and a missing key gives the missing-key text instead.
  const auto bad = call("register_listener", {{"event", "focus"}, {"handler", "5"}});
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->value,
            Json("invalid args `handler` for command `register_listener`: invalid "
                 "channel value `5`, expected a string in the `__CHANNEL__:ID` format"));
  EXPECT_EQ(call("register_listener", {{"handler", "__CHANNEL__:1"}})->value,
            Json("command register_listener missing required key event"));
  EXPECT_EQ(call("remove_listener", {{"event", "focus"}})->value,
            Json("command remove_listener missing required key id"));
}

// Page loads that register a listener and never remove it leave nothing
// behind: each new registration drops the listeners of documents that are
// gone, with the channel targets they kept alive.
TEST_F(AppModuleTest, ListenersEndWithTheirDocument) {
  auto documents = std::make_shared<bridge::DocumentGenerations>();
  auto store = std::make_shared<bridge::ChannelStore>();
  std::vector<std::weak_ptr<bridge::Channel::Target>> loads;
  for (int load = 0; load < 1000; ++load) {
    // Advancing the generations for the view marks the previous document as gone before the next
    // load's channel target is made.
    documents->advance(caller_.view());
    auto channels = bridge::make_channel_target(caller_.shared_view(), store, documents);
    // Only weak references are kept, so the test can see when the module releases a target it was
    // holding.
    loads.push_back(channels);
    const auto id =
        call("register_listener", {{"event", "focus"}, {"handler", "__CHANNEL__:5"}}, channels);
    ASSERT_TRUE(id && id->ok());
  }
  // After 1000 loads every earlier load's target must have been released by later registrations;
  // only the last one, whose document is still current, remains alive.
  for (std::size_t load = 0; load + 1 < loads.size(); ++load)
    ASSERT_TRUE(loads[load].expired()) << "load " << load;
  EXPECT_FALSE(loads.back().expired());
}

}  // namespace
}  // namespace zentario::shell
