/*
 * Builds the cross-origin headers and plain-text answers for the "ipc" scheme.
 */
#include "host/scheme_answer.h"

#include <utility>

namespace zentario::host {

Headers scheme_cors_headers() {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Expose-Headers", std::string(kSchemeOutcomeHeader)}};
}

SchemeResponse plain_text_answer(int status, std::string text) {
  SchemeResponse answer{status, scheme_cors_headers(), std::move(text)};
  // Appended after the CORS headers, so a plain-text answer carries three headers.
  answer.headers.emplace_back("Content-Type", "text/plain");
  return answer;
}

}  // namespace zentario::host
