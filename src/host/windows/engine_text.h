// Texts the engine hands out: UTF-16 it allocated, which the receiver frees
// with CoTaskMemFree.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <string>

#include "base/windows/system_error.h"

namespace zentario::host::windows {

// The text as UTF-8, freeing the engine's copy ("" for none).
inline std::string take_engine_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::string result = zentario::windows::narrow(text);
  CoTaskMemFree(text);
  return result;
}

}  // namespace zentario::host::windows
