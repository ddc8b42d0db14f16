// Texts for Windows error codes and UTF-8/UTF-16 conversion, shared by every
// Windows layer. Header-only so that parts below lib (the opener, the host)
// can use it without linking lib.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace zentario::windows {

// UTF-8 <-> UTF-16 for Windows calls. Invalid UTF-8 becomes U+FFFD.
inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

inline std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The system's message for `code` in the user's language, without the
// trailing line break; "unknown error" when the system has none.
inline std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "unknown error";
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return narrow(text);
}

// An OS failure as the program reports it: message + " (os error " + code + ")".
inline std::string os_error_text(DWORD code) {
  return system_message(code) + " (os error " + std::to_string(code) + ")";
}

// "0x" and eight upper-case hex digits, for NTSTATUS and HRESULT values.
inline std::string hex_status(long status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return text;
}

}  // namespace zentario::windows
