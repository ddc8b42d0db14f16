// How a failed Windows Runtime call reads in a toast's outcome.
#pragma once

#include <string>
#include <string_view>

#include "base/windows/system_error.h"

namespace zentario::notifications::winrt {

// "<step> failed: <system message> (0x80040154)".
inline std::string failure_text(std::string_view step, HRESULT result) {
  return std::string(step) + " failed: " + windows::system_message(static_cast<DWORD>(result)) +
         " (" + windows::hex_status(result) + ")";
}

}  // namespace zentario::notifications::winrt
