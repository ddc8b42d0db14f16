// Owning handles for Windows Runtime objects and strings: the shared COM
// interface pointer and an HSTRING, each released exactly once.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/windows/com_ptr.h"
#include "notifications/windows/winrt_abi.h"

namespace zentario::notifications::windows {

using zentario::windows::ComPtr;

// An HSTRING this program owns, deleted through the same function table that
// made it.
class HString {
 public:
  explicit HString(const Functions& functions) : functions_(&functions) {}
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  HString(HString&& other) noexcept
      : functions_(other.functions_), string_(std::exchange(other.string_, nullptr)) {}
  ~HString() { reset(); }

  // A new string with a copy of `text`.
  HRESULT assign(std::wstring_view text) {
    reset();
    return functions_->create_string(text.data(), static_cast<UINT32>(text.size()), &string_);
  }

  HSTRING get() const { return string_; }
  // For an out parameter whose string the callee creates and the caller owns.
  HSTRING* put() {
    reset();
    return &string_;
  }

  // The characters (empty for the null string, which stands for "").
  std::wstring_view view() const {
    if (string_ == nullptr) return {};
    UINT32 length = 0;
    const wchar_t* buffer = functions_->string_buffer(string_, &length);
    return buffer == nullptr ? std::wstring_view() : std::wstring_view(buffer, length);
  }

  void reset() {
    if (string_ != nullptr) functions_->delete_string(std::exchange(string_, nullptr));
  }

 private:
  const Functions* functions_;
  HSTRING string_ = nullptr;
};

}  // namespace zentario::notifications::windows
