/*
 * Turns the exception being handled into text by rethrowing it and catching it by type, then logs
 * that text under a caller's label; neither function lets an exception out.
 */
#include "base/failure.h"

#include <exception>
#include <new>

#include "base/log.h"

namespace zentario {

std::string current_failure_text() noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      return "out of memory";
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      return {};
    }
  } catch (...) {
    return {};  // no memory left even for the text
  }
}

void log_current_failure(std::string_view what) noexcept {
  try {
    const std::string text = current_failure_text();
    // A non-standard exception gives empty text and shows as "unknown failure".
    log_line(std::string(what) + ": " + (text.empty() ? "unknown failure" : text));
  } catch (...) {
    log_line(what);
  }
}

}  // namespace zentario
