/*
 * Builds the one FixedConfig from build-time constants and two optional callbacks. The constructor
 * is private, so build is the only way to make one. Each failure returns early with a prefixed
 * message, so no partly built record is returned.
 */
#include "config/fixed_config.h"

#include "config/build_settings.h"

namespace zentario::config {
namespace {

constexpr std::string_view kProductName = "ZENTARIO AI";
constexpr std::string_view kVersion = "1.0.1";
constexpr std::string_view kAuthors = "ZENTARIO";
constexpr std::string_view kDescription = "ZENTARIO AI for Mac and Windows";
constexpr std::string_view kPackageName = "zentario-ai";

}  // namespace

Expected<FixedConfig> FixedConfig::build(const Sources& sources) {
  auto address = url::Url::parse(build::kApplicationAddress);
  if (!address) {
    return make_error("front-end address does not parse: '" +
                      std::string(build::kApplicationAddress) + "'");
  }
  FixedConfig config(std::move(*address));
  config.product_name_ = kProductName;
  config.version_text_ = kVersion;
  config.identifier_ = build::kApplicationIdentifier;

  config.icon_files_ = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"};
  // Without a default_window_icon source the icon stays nullopt.
  if (sources.default_window_icon) config.default_window_icon_ = sources.default_window_icon();

  // The same constant is kept as version_text_ unparsed and in parsed form; "1.0.1" gives major 1,
  // minor 0, patch 1.
  auto version = SemanticVersion::parse(kVersion);
  if (!version) return make_error("version: " + version.error());
  config.package_ =
      PackageDetails{std::string(kProductName), std::move(*version), std::string(kAuthors),
                     std::string(kDescription), std::string(kPackageName)};

  // Without an access_list source the record keeps a default-constructed, empty AccessList.
  if (sources.access_list) {
    auto access = sources.access_list(config.frontend_address_);
    if (!access) return make_error("access list: " + access.error());
    config.access_list_ = std::move(*access);
  }
  return config;
}

}  // namespace zentario::config
