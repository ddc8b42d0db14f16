// Which page may call which host command: the data of the access list.
// Built once with the fixed configuration, read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "url/url.h"

namespace zentario::url {
class UrlPattern;
}

namespace zentario::config {

// A compiled remote address pattern and the text it came from.
struct RemoteAddressPattern {
  std::string source;
  std::shared_ptr<const url::UrlPattern> pattern;
};

enum class ExecutionContextKind { Local, Remote };

struct ExecutionContext {
  ExecutionContextKind kind = ExecutionContextKind::Local;
  std::optional<RemoteAddressPattern> remote;  // set when kind is Remote
};

struct Grant {
  ExecutionContext context;
  std::vector<std::string> window_labels;   // glob patterns
  std::vector<std::string> webview_labels;  // glob patterns
  std::optional<std::uint64_t> scope;
};

struct AccessList {
  std::map<std::string, std::vector<Grant>> allowed;  // ordered by command name
  std::map<std::string, std::vector<Grant>> denied;
  bool has_application_commands = false;
};

// The access list of this system for the application host (for example
// "app.zentario.ai"). Fails when the remote address pattern does not compile,
// which the caller treats as fatal.
Expected<AccessList> make_access_list(std::string_view application_host);

}  // namespace zentario::config
