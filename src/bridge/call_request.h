// One call as the host receives it, from either transport.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "host/web_view.h"
#include "url/url.h"

namespace zentario::bridge {

// The argument object (JSON) or a byte payload.
using Payload = std::variant<nlohmann::json, std::string>;

struct CallRequest {
  std::string command;  // exactly as the page sent it
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string invoke_key;
  url::Url page_address;
  Payload arguments;
  host::Headers headers;
};

}  // namespace zentario::bridge
