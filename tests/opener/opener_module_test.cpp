// The "opener" module's page commands, with an opener that records what it is
// asked to open. No page may call them (the access list refuses them first);
// these tests check that their bodies are safe if one ever could.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "opener/opener_module.h"
#include "support/module_caller.h"

namespace zentario::opener {
namespace {

using bridge::Answer;
using bridge::Json;

class RecordingOpener final : public ExternalOpener {
 public:
  Expected<void> open(std::string_view target) override {
    opened.emplace_back(target);
    if (fail) return make_error("no handler (os error 2)");
    return {};
  }
  std::vector<std::string> opened;
  bool fail = false;
};

class OpenerModuleTest : public ::testing::Test {
 protected:
  std::optional<Answer> call(const std::string& command, Json args) {
    return caller_.call(module_, command, std::move(args), &handled_);
  }

  zentario::testing::ModuleCaller caller_;
  std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
  OpenerModule module_{opener_};
  bool handled_ = false;
};

// Link clicks never come here: the window's own script sends them to the
// navigation policy, so the module has no page script.
TEST_F(OpenerModuleTest, NameAndNoPageScript) {
  EXPECT_EQ(module_.name(), "opener");
  EXPECT_TRUE(module_.page_script().empty());
}

TEST_F(OpenerModuleTest, OpenUrlOpensOnlyTheFourSchemes) {
  struct Case {
    const char* url;
    const char* opened;  // nullptr: refused, nothing opened
  };
  const Case cases[] = {
      {"https://example.com/a?b#c", "https://example.com/a?b#c"},
      {"HTTP://Example.COM", "http://example.com/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"tel:+1 555", "tel:+1%20555"},
      {"  https://example.com/\t", "https://example.com/"},  // what is checked is what opens
      // One command-line argument, whatever the page put in.
      {"https://x.example/\" --flag", "https://x.example/%22%20--flag"},
      {"mailto:\"a\"\x01@x.example", "mailto:%22a%22%01@x.example"},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"data:text/html,x", nullptr},
      {"//example.com/", nullptr},  // not absolute
      {"", nullptr},
  };
  for (const auto& c : cases) {
    opener_->opened.clear();
    const auto answer = call("open_url", {{"url", c.url}});
    ASSERT_TRUE(answer) << c.url;
    EXPECT_TRUE(handled_);
    if (c.opened) {
      EXPECT_TRUE(answer->ok()) << c.url;
      EXPECT_EQ(opener_->opened, std::vector<std::string>{c.opened}) << c.url;
    } else {
      EXPECT_FALSE(answer->ok()) << c.url;
      EXPECT_TRUE(opener_->opened.empty()) << c.url;
    }
  }
}

TEST_F(OpenerModuleTest, OpenUrlReportsArgumentErrorsAndOpenerFailures) {
  const auto missing = call("open_url", Json::object());
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->ok());
  EXPECT_TRUE(opener_->opened.empty());

  opener_->fail = true;
  const auto failed = call("open_url", {{"url", "https://example.com/"}});
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok());
  EXPECT_EQ(failed->value, "no handler (os error 2)");
}

TEST_F(OpenerModuleTest, FileCommandsAreRefusedAndUnknownOnesNotHandled) {
  for (const char* command : {"open_path", "reveal_item_in_dir"}) {
    const auto answer = call(command, {{"path", "/etc/passwd"}});
    ASSERT_TRUE(answer) << command;
    EXPECT_TRUE(handled_);
    EXPECT_FALSE(answer->ok()) << command;
  }
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_FALSE(call("open", {{"url", "https://example.com/"}}));
  EXPECT_FALSE(handled_);
}

}  // namespace
}  // namespace zentario::opener
