#include "config/fixed_config.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "config/build_settings.h"

namespace zentario::config {
namespace {

FixedConfig build_or_fail(const FixedConfig::Sources& sources) {
  auto config = FixedConfig::build(sources);
  if (!config) throw std::runtime_error(config.error());
  return std::move(*config);
}

// What the program reports as its version (plugin:app|version, the package
// details) is the version the packages are built with.
TEST(FixedConfig, ReportsTheVersionThePackagesCarry) {
  const auto config = build_or_fail({});
  EXPECT_EQ(config.version_text(), build::kVersion);
  const auto parsed = SemanticVersion::parse(config.version_text());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(config.version(), *parsed);
  EXPECT_EQ(config.package().version, config.version());
  EXPECT_EQ(config.package().name, config.product_name());
}

// The application address and identifier are the build's settings, the
// address parsed as the program compares it.
TEST(FixedConfig, TakesTheAddressAndIdentifierFromTheBuild) {
  const auto config = build_or_fail({});
  const auto address = url::Url::parse(build::kApplicationAddress);
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(config.frontend_address().href(), address->href());
  EXPECT_EQ(config.identifier(), build::kApplicationIdentifier);
}

// Every icon file the package details name is in the repository, under that
// name (the packaging takes them from there).
TEST(FixedConfig, NamesIconFilesThatExist) {
  const auto config = build_or_fail({});
  ASSERT_FALSE(config.icon_files().empty());
  for (const std::string& icon : config.icon_files()) {
    EXPECT_TRUE(files::exists(files::join(ZENTARIO_SOURCE_DIR, icon))) << icon;
  }
}

TEST(FixedConfig, KeepsWhatItsSourcesGive) {
  std::string address_seen;
  FixedConfig::Sources sources;
  sources.default_window_icon = [] { return DefaultWindowIcon{1, 1, {1, 2, 3, 4}}; };
  sources.access_list = [&](const url::Url& frontend) -> Expected<AccessList> {
    address_seen = frontend.href();
    AccessList list;
    list.has_application_commands = true;
    return list;
  };
  const auto config = build_or_fail(sources);
  ASSERT_TRUE(config.default_window_icon().has_value());
  EXPECT_EQ(config.default_window_icon()->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(config.access_list().has_application_commands);
  EXPECT_EQ(address_seen, build::kApplicationAddress);
}

TEST(FixedConfig, AbsentIconIsNoFailureButAFailingAccessListIs) {
  FixedConfig::Sources sources;
  sources.default_window_icon = [] { return std::optional<DefaultWindowIcon>(); };
  EXPECT_TRUE(FixedConfig::build(sources).ok());

  sources.access_list = [](const url::Url&) -> Expected<AccessList> {
    return make_error("bad pattern");
  };
  const auto config = FixedConfig::build(sources);
  ASSERT_FALSE(config.ok());
  EXPECT_NE(config.error().find("bad pattern"), std::string::npos);
}

}  // namespace
}  // namespace zentario::config
