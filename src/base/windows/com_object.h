// Reference counting and QueryInterface for the COM objects this program hands
// to the system (the engine's handlers, its start options, the drop target,
// the toast delegates). An object lists the interfaces it answers; each must
// derive from IUnknown and carry its kIid (IUnknown itself is answered
// through the first).
#pragma once

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

#include "base/log.h"

// The interfaces' own destructors are not virtual (COM objects end through
// Release); ComObject's is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace zentario::windows {

template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(id, IID_IUnknown)) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      (void)(... || answer<Interfaces>(id, object));
    }
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  template <typename First_, typename...>
  struct FirstOf {
    using type = First_;
  };
  using First = typename FirstOf<Interfaces...>::type;

  template <typename Interface>
  bool answer(REFIID id, void** object) {
    if (!IsEqualIID(id, Interface::kIid)) return false;
    *object = static_cast<Interface*>(this);
    return true;
  }

  std::atomic<ULONG> references_{1};
};

// A one-method handler (Invoke) that calls a function object. Created with one
// reference, which the caller owns (wrap it with ComPtr::adopt). Nothing the
// function throws crosses into the engine, which calls it as COM: it becomes
// E_UNEXPECTED. Handlers that take page input catch first, with an answer of
// their own.
template <typename Interface, typename... Arguments>
class Handler final : public ComObject<Interface> {
 public:
  explicit Handler(std::function<HRESULT(Arguments...)> function)
      : function_(std::move(function)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) noexcept override {
    try {
      return function_ ? function_(arguments...) : S_OK;
    } catch (...) {
      log_line("an engine event failed");
      return E_UNEXPECTED;
    }
  }

 private:
  std::function<HRESULT(Arguments...)> function_;
};

}  // namespace zentario::windows

#pragma GCC diagnostic pop
