// The page-to-host message channel: the posted call object and its answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "bridge/answer.h"
#include "bridge/call_request.h"
#include "url/url.h"

namespace zentario::bridge {

// Reads the posted JSON call object. sender is the address of the frame that
// posted it. A missing invoke key reads as an empty one (the call is then
// dropped). Fails with the text that goes to the page's console.
Expected<CallRequest> parse_page_message(std::string_view text, const url::Url& sender);

// What can be read of a posted call that could not be read as a whole (over
// the size limit, or broken after its ids): its top-level members `error`
// and the invoke key, each nullopt when absent or not of its type. Reads the
// text once, building no values, whatever its size.
struct CallEnvelope {
  std::optional<std::uint32_t> error;
  std::optional<std::string> invoke_key;
};
CallEnvelope read_call_envelope(std::string_view text);

// "console.error(<text as a JSON string>);"
std::string console_error_script(std::string_view text);

// The script that answers a message-channel call in the page.
std::string message_answer_script(std::uint32_t callback, std::uint32_t error,
                                  const Answer& answer);

// The same answers as data for a host's reply to the posting frame
// (host::PageReply): {"callback": id, "value": v}, {"callback": id, "bytes":
// [...]}, {"console": text}.
std::string message_answer_data(std::uint32_t callback, std::uint32_t error, const Answer& answer);
std::string console_error_data(std::string_view text);

}  // namespace zentario::bridge
