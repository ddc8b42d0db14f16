// What a click on one of the program's notifications does first: it brings
// the window forward (restored if minimised, with the desktop's activation
// token where the notification server sent one), and only then goes where it
// went before (the page's "actionPerformed" listeners, a download's folder).
// Either platform's poster is wrapped in this one, so the rule is the same on
// both; the engine host carries out the presenting.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/web_view.h"
#include "notifications/toast_request.h"

namespace zentario::notifications {

class WindowPresentingPoster final : public ToastPoster {
 public:
  // Runs on the user-interface thread (host::EngineHost::present_main_window).
  using Present = std::function<void(const std::string& activation_token)>;

  // `ui` must outlive every toast posted here.
  WindowPresentingPoster(std::shared_ptr<ToastPoster> poster, host::UiDispatcher& ui,
                         Present present);

  // An Activated outcome reaches `done` on the user-interface thread, right
  // after the window was presented; every other outcome as `poster` gives it.
  // Fails as `poster` fails.
  Expected<void> post(ToastRequest request, ToastOutcomeHandler done) override;
  void withdraw(std::string tag) override;

 private:
  std::shared_ptr<ToastPoster> poster_;
  host::UiDispatcher& ui_;
  std::shared_ptr<const Present> present_;
};

}  // namespace zentario::notifications
