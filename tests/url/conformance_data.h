// Loading the web-platform-tests URL data (tests/data/wpt) for the
// conformance tests.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zentario::url::testing {

// The path of a file of the data, in the source tree.
std::string wpt_data_path(const std::string& name);

// The file's cases (a non-empty JSON array), or nullopt when the file is
// missing, unreadable or not such an array: the caller fails its test then.
std::optional<nlohmann::json> load_conformance_file(const std::string& name);

// Whether the text holds anything that sends a host through the UTS #46 back
// end: a non-ASCII character, or a percent sign (percent-encoded bytes of a
// domain decode to non-ASCII).
bool may_need_idna(const std::string& text);

// One line of JSON with non-ASCII and control characters escaped, for
// messages that name a case.
std::string quote(const std::string& text);

}  // namespace zentario::url::testing
