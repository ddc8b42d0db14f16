// The bridge's page scripts as installed: order, filled placeholders, the
// key only inside the sender, module scripts wrapped in registration order.
#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/bridge_scripts.h"
#include "config/access_list.h"
#include "test_modules.h"

namespace zentario::bridge {
namespace {

// Counts every occurrence of part in text, overlapping ones included, because each search resumes
// one byte past the previous hit rather than after the whole match.
std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PageScripts, PlaceholdersAreFilledAsJsonLiterals) {
  const std::string key = "ab\"c\\d</script>0123";
  // The key holds a quote, a backslash and a closing script tag, and the labels and host list hold
  // a quote, a backslash and a semicolon, so each is checked as an escaped JSON literal, not
  // pasted raw.
  const auto scripts = bridge_scripts(key, "main", "side\"view", {"host", "\\", ";"});
  ASSERT_EQ(scripts.size(), 4u);
  for (const auto& script : scripts) EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos);

  EXPECT_NE(scripts[0].find("isZentarioShell"), std::string::npos);
  // Exactly one escaped copy of the key is expected, and only in the second script; its trailing
  // digits 0123 are the probe used below to show the other three scripts carry none of it.
  EXPECT_EQ(count(scripts[1], R"("ab\"c\\d</script>0123")"), 1u);
  EXPECT_NE(scripts[2].find(R"("side\"view")"), std::string::npos);
  EXPECT_NE(scripts[3].find(R"("host")"), std::string::npos);
  EXPECT_NE(scripts[3].find(R"("\\")"), std::string::npos);
  EXPECT_NE(scripts[3].find(R"(";")"), std::string::npos);
  // The key is in the sender only.
  for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ(scripts[i].find("0123"), std::string::npos);
}

TEST(PageScripts, BridgeGivesItsScriptsThenModuleScriptsInRegistrationOrder) {
  // All three modules share seen; the module named app gets no page script, so it adds nothing and
  // the two wrapped scripts land at positions 4 and 5.
  auto seen = std::make_shared<std::vector<std::string>>();
  auto first =
      std::make_unique<testing::RecordingModule>("opener", std::vector<std::string>{}, seen);
  first->set_page_script("/* first */\n");
  auto silent = std::make_unique<testing::RecordingModule>("app", std::vector<std::string>{}, seen);
  auto second =
      std::make_unique<testing::RecordingModule>("notification", std::vector<std::string>{}, seen);
  second->set_page_script("/* second */\n");
  std::vector<std::unique_ptr<Module>> modules;
  modules.push_back(std::move(first));
  modules.push_back(std::move(silent));
  modules.push_back(std::move(second));
  const Bridge bridge(*config::make_access_list("app.zentario.ai"), "the-key-0123456789ab",
                      *url::Url::parse("https://app.zentario.ai/"), std::move(modules));

  const auto scripts = bridge.page_scripts("main", "main");
  // Seven is the four bridge scripts, the two modules that set a page script, and the drag region
  // script last.
  ASSERT_EQ(scripts.size(), 7u);
  EXPECT_EQ(scripts[4].source, "(function () { /* first */\n })();");
  EXPECT_EQ(scripts[5].source, "(function () { /* second */\n })();");
  EXPECT_EQ(scripts[6].source, wrap_module_script(drag_region_script()));
  std::size_t with_key = 0;
  for (const auto& script : scripts) {
    EXPECT_FALSE(script.main_frame_only);
    // Summing over every script, rather than checking each one, shows the key appears exactly once
    // in the whole installed set.
    with_key += count(script.source, "the-key-0123456789ab");
  }
  EXPECT_EQ(with_key, 1u);
}

}  // namespace
}  // namespace zentario::bridge
