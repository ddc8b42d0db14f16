#include "config/fixed_config.h"

#include <gtest/gtest.h>

#include "config/build_settings.h"

namespace zentario::config {
namespace {

FixedConfig build_or_fail(const FixedConfig::Sources& sources) {
  auto config = FixedConfig::build(sources);
  if (!config) throw std::runtime_error(config.error());
  return std::move(*config);
}

TEST(FixedConfig, HoldsTheProgramsIdentity) {
  const auto config = build_or_fail({});
  EXPECT_EQ(config.product_name(), "ZENTARIO AI");
  EXPECT_EQ(config.version_text(), "1.0.1");
  EXPECT_EQ(config.version(), (SemanticVersion{1, 0, 1, {}, {}}));
  EXPECT_EQ(config.identifier(), build::kApplicationIdentifier);
  EXPECT_EQ(config.frontend_address().href(), build::kApplicationAddress);
  EXPECT_EQ(config.frontend_address().scheme(), "https");
}

TEST(FixedConfig, DeclaresNothingBeyondTheMainWindow) {
  const auto config = build_or_fail({});
  EXPECT_FALSE(config.development_address().has_value());
  EXPECT_FALSE(config.declares_windows());
  EXPECT_FALSE(config.has_tray_icon());
  EXPECT_FALSE(config.has_builtin_content());
  EXPECT_TRUE(config.module_settings().empty());

  const auto& security = config.security();
  EXPECT_FALSE(security.content_security_policy.has_value());
  EXPECT_FALSE(security.dev_content_security_policy.has_value());
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_FALSE(security.expose_scripting_api);
  EXPECT_FALSE(security.local_file_protocol);
  EXPECT_EQ(security.pattern, BridgePattern::Direct);
}

TEST(FixedConfig, CarriesPackageDetailsAndIconFiles) {
  const auto config = build_or_fail({});
  const auto& package = config.package();
  EXPECT_EQ(package.name, "ZENTARIO AI");
  EXPECT_EQ(package.version.to_string(), "1.0.1");
  EXPECT_EQ(package.authors, "ZENTARIO");
  EXPECT_EQ(package.description, "ZENTARIO AI for Mac and Windows");
  EXPECT_EQ(package.package_name, "zentario-ai");
  EXPECT_EQ(config.icon_files(), (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                           "icons/128x128@2x.png",
                                                           "icons/icon.icns", "icons/icon.ico"}));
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
