// An owning COM interface pointer for the interfaces this program declares
// itself (each with its kIid): releases what it holds, adds a reference when
// copied, and asks for the object's other interfaces. Shared by the engine
// host and the toast poster.
#pragma once

#include <unknwn.h>

#include <utility>

namespace zentario::windows {

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a pointer whose reference the caller already owns.
  static ComPtr adopt(Interface* pointer) {
    ComPtr result;
    result.pointer_ = pointer;
    return result;
  }
  // Adds a reference of its own.
  static ComPtr share(Interface* pointer) {
    if (pointer != nullptr) pointer->AddRef();
    return adopt(pointer);
  }
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (Interface* old = std::exchange(pointer_, nullptr)) old->Release();
  }
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface& operator*() const { return *pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For out parameters: drops what is held and hands out the slot.
  Interface** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // The object's `Other` interface, or an empty pointer.
  template <typename Other>
  ComPtr<Other> query() const {
    ComPtr<Other> result;
    if (pointer_ != nullptr) {
      pointer_->QueryInterface(Other::kIid, result.put_void());
    }
    return result;
  }
  // The same, with the call's result for callers that report it.
  template <typename Other>
  HRESULT query(ComPtr<Other>& other) const {
    return pointer_->QueryInterface(Other::kIid, other.put_void());
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace zentario::windows
