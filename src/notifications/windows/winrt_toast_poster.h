// Windows toasts through the Windows Runtime's toast notifier: the toast
// document is built as the system's XML document, posted with
// CreateToastNotifierWithId and Show, and for a watched toast the first of
// its Activated, Dismissed and Failed events is waited for. Blocking: the
// program runs it behind a SerialToastPoster.
#pragma once

#include "notifications/toast_request.h"
#include "notifications/windows/winrt_abi.h"

namespace zentario::notifications::windows {

inline constexpr wchar_t kToastNotificationClass[] = L"Windows.UI.Notifications.ToastNotification";
inline constexpr wchar_t kToastManagerClass[] =
    L"Windows.UI.Notifications.ToastNotificationManager";

class WinRtToastPoster final {
 public:
  // `windows_major_version` picks the binding template (see toast_document.h).
  WinRtToastPoster(Functions functions, unsigned windows_major_version);

  // Joins (or keeps) the calling thread's multithreaded apartment for the
  // call; a failure at any step gives Failed with the step and the HRESULT.
  ToastOutcome post(const ToastRequest& request);

 private:
  ToastOutcome post_in_apartment(const ToastRequest& request);

  Functions functions_;
  unsigned windows_major_version_;
};

}  // namespace zentario::notifications::windows
