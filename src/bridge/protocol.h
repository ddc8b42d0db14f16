// Names shared by the host side of the bridge and its page scripts. The page
// scripts (js/*.js) use the same texts; docs/bridge-protocol.md lists them.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/scheme_answer.h"

namespace zentario::bridge::protocol {

// Request and response headers of the scheme transport.
inline constexpr std::string_view kCallbackHeader = "Zentario-Callback";
inline constexpr std::string_view kErrorHeader = "Zentario-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Zentario-Invoke-Key";
inline constexpr std::string_view kResponseHeader = host::kSchemeOutcomeHeader;  // "ok" or "error"
inline constexpr std::string_view kChannelIdHeader = "Zentario-Channel-Id";

// The page-global bridge object and the member under which a message-channel
// call carries the invoke key.
inline constexpr std::string_view kBridgeGlobal = "window.__ZENTARIO_INTERNALS__";
inline constexpr std::string_view kInvokeKeyMember = "__ZENTARIO_INVOKE_KEY__";

// A command argument naming a page callback as a channel: prefix + decimal id.
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
inline constexpr std::string_view kChannelModule = "__channel__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__channel__|fetch";

inline constexpr std::string_view kPluginPrefix = "plugin:";

// The built-in content scheme; its pages live on "<name>.localhost".
inline constexpr std::string_view kInternalScheme = "zentario";

// Channel messages below these sizes go to the page in one script; larger ones
// are parked and fetched by the page.
inline constexpr std::size_t kDirectJsonLimit = 8192;
inline constexpr std::size_t kDirectRawLimit = 1024;

// The largest answer each transport carries; a larger one reaches the page as
// an error naming both sizes. On the message channel the answer is text
// (bytes as decimal numbers), handed through the engine as one string.
inline constexpr std::size_t kMaxSchemeAnswerBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxMessageAnswerBytes = std::size_t{64} << 20;

}  // namespace zentario::bridge::protocol
