// One notification as the system toast shows it, and the seam to the
// platform's poster (freedesktop notifications over D-Bus on Linux, Windows
// toasts on Windows).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/expected.h"

namespace zentario::notifications {

struct ToastButton {
  std::string caption;   // the action's "title"
  std::string argument;  // the action's "id"
  friend bool operator==(const ToastButton&, const ToastButton&) = default;
};

struct ToastRequest {
  std::string title;  // the record's title, or the product name
  std::string body;   // empty when left out
  std::optional<std::string> sound;
  std::vector<ToastButton> buttons;
  // The application identifier the toast is posted under; none for a
  // development build (see toast_identity.h).
  std::optional<std::string> identity;
  bool watched = false;
  // Names the notification for later (empty: none): a toast with the tag of
  // one still shown replaces it in place, and ToastPoster::withdraw takes it
  // away. Linux only for now; nothing posts tagged toasts on Windows, where
  // the engine shows downloads itself.
  std::string tag;
  // Stays until replaced, withdrawn or closed by the user rather than going
  // after the desktop's usual time (something under way that offers an
  // action); the poster withdraws those still shown when it stops.
  bool persistent = false;
};

// What posting gave. An unwatched toast reports Shown or Failed; a watched one
// its first outcome: Activated (argument empty for a click on the toast
// itself, the button's argument for a button), Dismissed or Failed.
struct ToastOutcome {
  enum class Kind { Shown, Activated, Dismissed, Failed };
  ToastOutcome() = default;
  ToastOutcome(Kind outcome, std::string action, std::string failure, std::string token = {})
      : kind(outcome),
        argument(std::move(action)),
        error(std::move(failure)),
        activation_token(std::move(token)) {}

  Kind kind = Kind::Failed;
  std::string argument;  // Activated
  std::string error;     // Failed
  // Activated: the desktop's token for bringing a window forward in answer to
  // the click, where it sent one (freedesktop notifications' ActivationToken);
  // empty otherwise.
  std::string activation_token;
};

using ToastOutcomeHandler = std::function<void(ToastOutcome)>;

class ToastPoster {
 public:
  virtual ~ToastPoster() = default;
  // Hands the toast on and returns without waiting for the desktop's
  // service: a service that hangs must hold up no caller. Toasts reach the
  // desktop in the order of the calls. `done` gets the outcome once, on a
  // thread of the poster; a service that does not take the toast within the
  // poster's time limit gives Failed (a watched toast's later outcome, the
  // user's doing, has no limit). Fails, with the system's text and without
  // calling `done`, only when the poster cannot take the toast at all (a
  // watched toast's thread that cannot start). Called from any thread.
  virtual Expected<void> post(ToastRequest request, ToastOutcomeHandler done) = 0;
  // Takes the notification posted with this tag away, after every toast
  // posted before the call. Nothing where the poster keeps no tags.
  virtual void withdraw(std::string tag) { (void)tag; }
};

}  // namespace zentario::notifications
