#include "app/main_window_scripts.h"

#include <gtest/gtest.h>

#include "url/url.h"

namespace zentario {
namespace {

class ScriptModule : public bridge::Module {
 public:
  ScriptModule(std::string name, std::string script)
      : name_(std::move(name)), script_(std::move(script)) {}
  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return script_; }
  bridge::Commands commands() override { return {}; }

 private:
  std::string name_;
  std::string script_;
};

std::size_t position_of(const std::vector<host::PageScript>& scripts, std::string_view text) {
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    if (scripts[i].source.find(text) != std::string::npos) return i;
  }
  ADD_FAILURE() << "no page script contains " << text;
  return scripts.size();
}

// Bridge scripts (they carry the invoke key), then the modules' scripts in
// registration order, each wrapped, then the window's own script last.
TEST(MainWindowPageScripts, FollowTheFixedOrder) {
  std::vector<std::unique_ptr<bridge::Module>> modules;
  modules.push_back(std::make_unique<ScriptModule>("opener", "interceptLinks();"));
  modules.push_back(std::make_unique<ScriptModule>("app", ""));
  modules.push_back(std::make_unique<ScriptModule>("notification", "replaceNotification();"));
  const bridge::Bridge bridge({}, "0123456789abcdefghij", *url::Url::parse("https://app.example/"),
                              std::move(modules));

  const auto scripts = main_window_page_scripts(bridge, "main", "desktopBridge();");

  const std::size_t key = position_of(scripts, "0123456789abcdefghij");
  const std::size_t opener = position_of(scripts, "(function () { interceptLinks(); })();");
  const std::size_t notification =
      position_of(scripts, "(function () { replaceNotification(); })();");
  EXPECT_LT(key, opener);
  EXPECT_LT(opener, notification);
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.back().source, "desktopBridge();");
  EXPECT_TRUE(scripts.back().main_frame_only);
  // Nothing else: the configuration adds no script of its own (no prototype
  // freezing, no scripting API beyond the bridge object).
  EXPECT_EQ(scripts.size(), bridge.page_scripts("main", "main").size() + 1);
}

}  // namespace
}  // namespace zentario
