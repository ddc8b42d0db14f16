// One notification as the system toast shows it, and the seam to the
// platform's poster (freedesktop notifications over D-Bus on Linux, Windows
// toasts on Windows).
#pragma once

#include <optional>
#include <string>
#include <vector>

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
};

// What posting gave. An unwatched toast reports Shown or Failed; a watched one
// its first outcome: Activated (argument empty for a click on the toast
// itself, the button's argument for a button), Dismissed or Failed.
struct ToastOutcome {
  enum class Kind { Shown, Activated, Dismissed, Failed };
  Kind kind = Kind::Failed;
  std::string argument;  // Activated
  std::string error;     // Failed
};

class ToastPoster {
 public:
  virtual ~ToastPoster() = default;
  // Builds and posts the toast. For a watched toast, blocks without a time
  // limit until its first outcome. Called from any thread, concurrently.
  virtual ToastOutcome post(const ToastRequest& request) = 0;
};

}  // namespace zentario::notifications
