// Loading the web-platform-tests URL data for the conformance tests.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zentario::url::testing {

// The folder with the conformance data (from the build setting
// ZENTARIO_CONFORMANCE_DIR).
std::string conformance_dir();

// The parsed JSON file, or nullopt when it is not there.
std::optional<nlohmann::json> load_conformance_file(const std::string& name);

// Whether the text holds anything that sends a host through the UTS #46 back
// end: a non-ASCII character, or a percent sign (percent-encoded bytes of a
// domain decode to non-ASCII).
bool may_need_idna(const std::string& text);

// One line of JSON with non-ASCII and control characters escaped, for
// messages that name a case.
std::string quote(const std::string& text);

}  // namespace zentario::url::testing
