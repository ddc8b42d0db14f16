#include "notifications/windows/toast_event_handlers.h"

#include <functional>
#include <utility>

#include "base/log.h"
#include "base/windows/com_object.h"
#include "base/windows/system_error.h"
#include "notifications/windows/winrt_error.h"

namespace zentario::notifications::windows {

void OutcomeSlot::offer(ToastOutcome outcome) {
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;
    outcome_ = std::move(outcome);
  }
  offered_.notify_all();
}

ToastOutcome OutcomeSlot::wait() {
  std::unique_lock lock(mutex_);
  offered_.wait(lock, [this] { return outcome_.has_value(); });
  return *outcome_;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see winrt_abi.h

// One event's delegate: a free-threaded COM object whose Invoke turns the
// event's arguments into an outcome.
template <typename Interface, typename Args>
class EventHandler final : public zentario::windows::ComObject<Interface> {
 public:
  using Reader = std::function<ToastOutcome(Args*)>;

  EventHandler(std::shared_ptr<OutcomeSlot> slot, Reader read)
      : slot_(std::move(slot)), read_(std::move(read)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Agile: Windows may call it from any apartment, as it holds no thread's state.
    if (object != nullptr && iid == kIidAgileObject) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    return zentario::windows::ComObject<Interface>::QueryInterface(iid, object);
  }

  // Windows calls this as COM: nothing thrown may cross back into it.
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification*, Args* args) noexcept override {
    try {
      slot_->offer(read_(args));
      return S_OK;
    } catch (...) {
      log_line("a notification event failed");
      return E_UNEXPECTED;
    }
  }

 private:
  std::shared_ptr<OutcomeSlot> slot_;
  Reader read_;
};

#pragma GCC diagnostic pop

ToastOutcome failed(std::string error) {
  return ToastOutcome{ToastOutcome::Kind::Failed, {}, std::move(error)};
}

}  // namespace

ComPtr<IToastActivatedHandler> make_activated_handler(std::shared_ptr<OutcomeSlot> slot,
                                                      const Functions& functions) {
  // The handler keeps its own copy of the table: Windows may hold it longer
  // than the poster that made it.
  auto read = [functions](IInspectable* args) {
    if (args == nullptr) return failed("the activation came without arguments");
    ComPtr<IToastActivatedEventArgs> activation;
    HRESULT result = args->QueryInterface(IToastActivatedEventArgs::kIid, activation.put_void());
    if (FAILED(result)) return failed(failure_text("reading the activation", result));
    HString argument(functions);
    result = activation->get_Arguments(argument.put());
    if (FAILED(result)) return failed(failure_text("reading the activation's argument", result));
    return ToastOutcome{
        ToastOutcome::Kind::Activated, zentario::windows::narrow(argument.view()), {}};
  };
  return ComPtr<IToastActivatedHandler>::adopt(
      new EventHandler<IToastActivatedHandler, IInspectable>(std::move(slot), std::move(read)));
}

ComPtr<IToastDismissedHandler> make_dismissed_handler(std::shared_ptr<OutcomeSlot> slot) {
  // Closed by the user, hidden by the program or timed out: all the same here.
  auto read = [](IToastDismissedEventArgs*) {
    return ToastOutcome{ToastOutcome::Kind::Dismissed, {}, {}};
  };
  return ComPtr<IToastDismissedHandler>::adopt(
      new EventHandler<IToastDismissedHandler, IToastDismissedEventArgs>(std::move(slot),
                                                                         std::move(read)));
}

ComPtr<IToastFailedHandler> make_failed_handler(std::shared_ptr<OutcomeSlot> slot) {
  auto read = [](IToastFailedEventArgs* args) {
    HRESULT error = E_FAIL;
    if (args == nullptr || FAILED(args->get_ErrorCode(&error))) error = E_FAIL;
    return failed(failure_text("showing the toast", error));
  };
  return ComPtr<IToastFailedHandler>::adopt(
      new EventHandler<IToastFailedHandler, IToastFailedEventArgs>(std::move(slot),
                                                                   std::move(read)));
}

}  // namespace zentario::notifications::windows
