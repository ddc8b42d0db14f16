// The toast's Activated, Dismissed and Failed handlers. Windows calls them on
// threads of its own; each only passes its outcome to the thread that waits
// in the poster, and only the first outcome of a toast counts.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "notifications/toast_request.h"
#include "notifications/windows/winrt_handles.h"

namespace zentario::notifications::windows {

// Where a toast's first outcome waits for its reader.
class OutcomeSlot {
 public:
  // Keeps the outcome unless one came before it.
  void offer(ToastOutcome outcome);
  // Blocks, without a time limit, until an outcome was offered.
  ToastOutcome wait();

 private:
  std::mutex mutex_;
  std::condition_variable offered_;
  std::optional<ToastOutcome> outcome_;
};

// New handlers (one reference each, the caller's) that offer to `slot`.
// `functions` reads the activation argument's string.
ComPtr<IToastActivatedHandler> make_activated_handler(std::shared_ptr<OutcomeSlot> slot,
                                                      const Functions& functions);
ComPtr<IToastDismissedHandler> make_dismissed_handler(std::shared_ptr<OutcomeSlot> slot);
ComPtr<IToastFailedHandler> make_failed_handler(std::shared_ptr<OutcomeSlot> slot);

}  // namespace zentario::notifications::windows
