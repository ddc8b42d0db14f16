// Owning handles for Windows Runtime objects and strings: a reference-counted
// interface pointer and an HSTRING, each released exactly once.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "notifications/windows/winrt_abi.h"

namespace zentario::notifications::winrt {

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference the caller already holds.
  static ComPtr adopt(Interface* pointer) {
    ComPtr owned;
    owned.pointer_ = pointer;
    return owned;
  }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  // For an out parameter: releases what is held and hands out the slot.
  Interface** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // QueryInterface for another of the object's interfaces.
  template <typename Other>
  HRESULT query(ComPtr<Other>& other) const {
    return pointer_->QueryInterface(Other::kIid, other.put_void());
  }

 private:
  Interface* pointer_ = nullptr;
};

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

}  // namespace zentario::notifications::winrt
