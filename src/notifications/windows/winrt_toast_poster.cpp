/*
 * Posts one toast and reports how it ended. post puts the calling thread in the multithreaded
 * apartment for the length of the call. post_in_apartment builds the XML document, creates the
 * toast, and for a watched toast registers three handlers that share one OutcomeSlot. It then
 * shows the toast through a notifier for the request's identity and, when watched, blocks until
 * the first event's outcome. ApartmentScope and HandlerRegistration undo their work in their
 * destructors, so every early return cleans up.
 */
#include "notifications/windows/winrt_toast_poster.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "base/windows/system_error.h"
#include "notifications/toast_document.h"
#include "notifications/toast_identity.h"
#include "notifications/windows/toast_event_handlers.h"
#include "notifications/windows/toast_xml_document.h"
#include "notifications/windows/winrt_error.h"
#include "notifications/windows/winrt_handles.h"

namespace zentario::notifications::windows {
namespace {

ToastOutcome failed(std::string error) {
  return ToastOutcome{ToastOutcome::Kind::Failed, {}, std::move(error)};
}

// The calling thread's membership of the multithreaded apartment, for one
// post. A thread that already lives in a single-threaded apartment stays
// there (its owner ends it); every other success is undone at the end.
class ApartmentScope {
 public:
  explicit ApartmentScope(const Functions& functions)
      : functions_(functions), result_(functions.initialize(kMultiThreaded)) {}
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;
  ~ApartmentScope() {
    // Any success, including the case where the thread was already initialized, is balanced here.
    // A failure, RPC_E_CHANGED_MODE included, created no membership to end.
    if (SUCCEEDED(result_)) functions_.uninitialize();
  }
  // RPC_E_CHANGED_MODE means the thread already belongs to another apartment, and the post then
  // runs there.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  const Functions& functions_;
  HRESULT result_;
};

// The handlers registered on one toast, removed again whichever way the post
// ends.
class HandlerRegistration {
 public:
  // toast_ is borrowed, so the registration must be destroyed while the toast is still alive.
  explicit HandlerRegistration(IToastNotification* toast) : toast_(toast) {}
  HandlerRegistration(const HandlerRegistration&) = delete;
  HandlerRegistration& operator=(const HandlerRegistration&) = delete;
  ~HandlerRegistration() {
    if (dismissed_) toast_->remove_Dismissed(*dismissed_);
    if (activated_) toast_->remove_Activated(*activated_);
    if (failed_) toast_->remove_Failed(*failed_);
  }

  // Each token is stored only after its add succeeds, so if add_Activated fails the destructor
  // removes Dismissed alone. Each handler handle made here is a temporary released when its
  // statement ends; the handler lives on only through any reference the toast took.
  HRESULT add(const std::shared_ptr<OutcomeSlot>& slot, const Functions& functions) {
    EventRegistrationToken token{};
    HRESULT result = toast_->add_Dismissed(make_dismissed_handler(slot).get(), &token);
    if (FAILED(result)) return result;
    dismissed_ = token;
    result = toast_->add_Activated(make_activated_handler(slot, functions).get(), &token);
    if (FAILED(result)) return result;
    activated_ = token;
    result = toast_->add_Failed(make_failed_handler(slot).get(), &token);
    if (FAILED(result)) return result;
    failed_ = token;
    return S_OK;
  }

 private:
  IToastNotification* toast_;
  std::optional<EventRegistrationToken> dismissed_;
  std::optional<EventRegistrationToken> activated_;
  std::optional<EventRegistrationToken> failed_;
};

// Looks up a class's activation factory by name, asking for Factory::kIid so that the result fits
// ComPtr<Factory>.
template <typename Factory>
HRESULT activation_factory(const Functions& functions, const wchar_t* class_name,
                           ComPtr<Factory>& factory) {
  HString name(functions);
  const HRESULT result = name.assign(class_name);
  if (FAILED(result)) return result;
  return functions.get_activation_factory(name.get(), Factory::kIid, factory.put_void());
}

}  // namespace

WinRtToastPoster::WinRtToastPoster(Functions functions, unsigned windows_major_version)
    : functions_(std::move(functions)), windows_major_version_(windows_major_version) {}

ToastOutcome WinRtToastPoster::post(const ToastRequest& request) {
  const ApartmentScope apartment(functions_);
  if (!apartment.usable()) return failed(failure_text("RoInitialize", apartment.result()));
  // Every runtime object of the post is released before the apartment ends.
  return post_in_apartment(request);
}

ToastOutcome WinRtToastPoster::post_in_apartment(const ToastRequest& request) {
  auto document =
      build_xml_document(functions_, build_toast_document(request, windows_major_version_));
  if (!document) return failed(document.error());

  ComPtr<IToastNotificationFactory> toast_factory;
  HRESULT result = activation_factory(functions_, kToastNotificationClass, toast_factory);
  if (FAILED(result)) {
    return failed(
        failure_text("RoGetActivationFactory(Windows.UI.Notifications.ToastNotification)", result));
  }
  ComPtr<IToastNotification> toast;
  result = toast_factory->CreateToastNotification(document->get(), toast.put());
  if (FAILED(result)) return failed(failure_text("CreateToastNotification", result));

  auto slot = std::make_shared<OutcomeSlot>();
  // Declared after toast and slot, so it is destroyed first and removes the handlers while both
  // are still alive. For an unwatched toast it registers nothing, and its destructor does nothing.
  HandlerRegistration handlers(toast.get());
  if (request.watched) {
    result = handlers.add(slot, functions_);
    if (FAILED(result)) return failed(failure_text("registering the toast's handlers", result));
  }

  {
    // The block releases the manager, the identity string and the notifier before the wait below.
    ComPtr<IToastNotificationManagerStatics> manager;
    result = activation_factory(functions_, kToastManagerClass, manager);
    if (FAILED(result)) {
      return failed(failure_text(
          "RoGetActivationFactory(Windows.UI.Notifications.ToastNotificationManager)", result));
    }
    // A development build names no identity and borrows PowerShell's.
    HString identity(functions_);
    result = identity.assign(zentario::windows::widen(
        request.identity ? *request.identity : kPowerShellToastIdentifier));
    if (FAILED(result)) return failed(failure_text("WindowsCreateString", result));
    ComPtr<IToastNotifier> notifier;
    result = manager->CreateToastNotifierWithId(identity.get(), notifier.put());
    if (FAILED(result)) return failed(failure_text("CreateToastNotifierWithId", result));
    result = notifier->Show(toast.get());
    if (FAILED(result)) return failed(failure_text("Show", result));
    // A short pause on the posting thread before the notifier (and, for an
    // unwatched toast, the toast) is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // An unwatched toast reports Shown as soon as Show succeeds. No event is awaited.
  if (!request.watched) return ToastOutcome{ToastOutcome::Kind::Shown, {}, {}};
  // Returns the outcome of whichever of Dismissed, Activated or Failed fired first. Later events
  // change nothing.
  return slot->wait();
}

}  // namespace zentario::notifications::windows
