// The fixed configuration: everything the program is, decided when it was
// built. Made once at start-up, read-only afterwards; there are no setters.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"
#include "config/access_list.h"
#include "config/default_window_icon.h"
#include "config/semantic_version.h"
#include "url/url.h"

namespace zentario::config {

struct PackageDetails {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// How page calls reach the host: straight, with no isolating frame between.
enum class BridgePattern { Direct };

struct SecuritySettings {
  std::optional<std::string> content_security_policy;      // none: pages keep their server's
  std::optional<std::string> dev_content_security_policy;  // none
  bool freeze_prototype = false;      // the prototype-freezing script is not injected
  bool expose_scripting_api = false;  // pages get only the bridge object
  bool local_file_protocol = false;   // no way to load the user's files through the host
  BridgePattern pattern = BridgePattern::Direct;
};

class FixedConfig {
 public:
  // What the portable record cannot make itself: the platform's default
  // window icon and the access list (compiled against the front-end address).
  struct Sources {
    std::function<std::optional<DefaultWindowIcon>()> default_window_icon;
    std::function<Expected<AccessList>(const url::Url& frontend_address)> access_list;
  };

  // Builds the record in its fixed order: identity, front-end address, icon
  // files, default window icon, package details, access list. Fails only on
  // an unparsable address or version text, or a failing access list.
  static Expected<FixedConfig> build(const Sources& sources);

  const std::string& product_name() const { return product_name_; }
  const std::string& version_text() const { return version_text_; }
  const SemanticVersion& version() const { return package_.version; }
  const std::string& identifier() const { return identifier_; }
  const url::Url& frontend_address() const { return frontend_address_; }
  const std::optional<url::Url>& development_address() const { return development_address_; }
  // The configuration declares no window and no tray icon; the main window is
  // made by the setup step.
  bool declares_windows() const { return false; }
  bool has_tray_icon() const { return false; }
  const SecuritySettings& security() const { return security_; }
  // Module name to settings; empty, so every module runs with its defaults.
  const std::map<std::string, nlohmann::json>& module_settings() const { return module_settings_; }
  // The program serves no pages, scripts or styles of its own.
  bool has_builtin_content() const { return false; }
  const std::vector<std::string>& icon_files() const { return icon_files_; }
  const PackageDetails& package() const { return package_; }
  const std::optional<DefaultWindowIcon>& default_window_icon() const {
    return default_window_icon_;
  }
  const AccessList& access_list() const { return access_list_; }

 private:
  explicit FixedConfig(url::Url frontend_address)
      : frontend_address_(std::move(frontend_address)) {}

  std::string product_name_;
  std::string version_text_;
  std::string identifier_;
  url::Url frontend_address_;
  std::optional<url::Url> development_address_;
  SecuritySettings security_;
  std::map<std::string, nlohmann::json> module_settings_;
  std::vector<std::string> icon_files_;
  PackageDetails package_;
  std::optional<DefaultWindowIcon> default_window_icon_;
  AccessList access_list_;
};

}  // namespace zentario::config
