/*
 * Wraps another poster so that an Activated outcome moves to the UI thread, presents the window
 * and then reaches done. Every other outcome passes straight through on the inner poster's thread.
 */
#include "notifications/window_presenting_poster.h"

#include <utility>

namespace zentario::notifications {

WindowPresentingPoster::WindowPresentingPoster(std::shared_ptr<ToastPoster> poster,
                                               host::UiDispatcher& ui, Present present)
    : poster_(std::move(poster)),
      ui_(ui),
      present_(std::make_shared<const Present>(std::move(present))) {}

Expected<void> WindowPresentingPoster::post(ToastRequest request, ToastOutcomeHandler done) {
  return poster_->post(std::move(request), [&ui = ui_, present = present_,
                                            done = std::move(done)](ToastOutcome outcome) {
    if (outcome.kind != ToastOutcome::Kind::Activated) return done(std::move(outcome));
    // The window comes forward first, so the user sees what the page does.
    ui.post([present, done, outcome = std::move(outcome)]() mutable {
      // An empty Present skips presenting but still delivers the outcome.
      if (*present) (*present)(outcome.activation_token);
      done(std::move(outcome));
    });
  });
}

void WindowPresentingPoster::withdraw(std::string tag) { poster_->withdraw(std::move(tag)); }

}  // namespace zentario::notifications
