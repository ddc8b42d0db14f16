#include "lib/page_scripts.h"

#include <gtest/gtest.h>

namespace zentario {
namespace {

class ScriptModule : public bridge::Module {
 public:
  ScriptModule(std::string name, std::string script)
      : name_(std::move(name)), script_(std::move(script)) {}
  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return script_; }
  bool handle(bridge::Invocation&) override { return false; }

 private:
  std::string name_;
  std::string script_;
};

std::vector<std::string> sources(const std::vector<host::PageScript>& scripts) {
  std::vector<std::string> texts;
  for (const auto& script : scripts) texts.push_back(script.source);
  return texts;
}

TEST(PageScripts, BridgeThenModulesInRegistrationOrderThenTheWindowsScript) {
  const std::vector<std::shared_ptr<bridge::Module>> modules = {
      std::make_shared<ScriptModule>("opener", "interceptLinks();"),
      std::make_shared<ScriptModule>("app", ""),  // no script: nothing installed
      std::make_shared<ScriptModule>("notification", "replaceNotification();"),
  };
  const auto scripts = assemble_page_scripts({"bridgeA();", "bridgeB();"}, modules, "desktop();");
  EXPECT_EQ(sources(scripts), (std::vector<std::string>{
                                  "bridgeA();",
                                  "bridgeB();",
                                  "(function () { interceptLinks(); })();",
                                  "(function () { replaceNotification(); })();",
                                  "desktop();",
                              }));
  ASSERT_EQ(scripts.size(), 5u);
  EXPECT_TRUE(scripts.back().main_frame_only);
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) EXPECT_FALSE(scripts[i].main_frame_only);
}

}  // namespace
}  // namespace zentario
