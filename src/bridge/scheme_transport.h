// The custom-scheme transport ("ipc"): reading a POST into a call, and the
// shapes of every answer.
#pragma once

#include <string_view>

#include "base/expected.h"
#include "bridge/answer.h"
#include "bridge/call_request.h"
#include "host/web_view.h"

namespace zentario::bridge {

// Reads a POST request, taking over its body and headers. Fails with the
// plain text the page receives.
Expected<CallRequest> read_scheme_request(host::SchemeRequest request);

// The command name of a request address: its path without the leading "/",
// percent-decoded, as UTF-8 with invalid sequences replaced.
std::string command_from_uri(std::string_view uri);

host::SchemeResponse options_response();
host::SchemeResponse method_not_allowed_response();
// A failure of the transport itself: host::plain_text_answer.
// A call's answer: outcome header, JSON or bytes (taken over, not copied).
host::SchemeResponse answer_response(Answer answer);

}  // namespace zentario::bridge
