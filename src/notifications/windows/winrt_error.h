// How a failed Windows Runtime call reads in a toast's outcome.
#pragma once

#include <string>
#include <string_view>

#include "base/windows/system_error.h"

namespace zentario::notifications::windows {

// "<step> failed: <system message> (0x80040154)".
inline std::string failure_text(std::string_view step, HRESULT result) {
  return std::string(step) +
         " failed: " + zentario::windows::system_message(static_cast<DWORD>(result)) + " (" +
         zentario::windows::hex_status(result) + ")";
}

}  // namespace zentario::notifications::windows
