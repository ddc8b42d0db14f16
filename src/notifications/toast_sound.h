// The sound table: which sound a notification's "sound" member selects. The
// names are matched exactly, letter case included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentario::notifications {

enum class ToastSoundKind {
  SystemDefault,  // "Default": the desktop's own notification sound
  Event,          // "IM", "Mail", "Reminder", "SMS"
  Looping,        // "Alarm", "Alarm2".."Alarm10", "Call", "Call2".."Call10": played once
  Silent,         // left out, null, or any other text
};

struct ToastSound {
  ToastSoundKind kind = ToastSoundKind::Silent;
  std::string name;  // the table's name for Event and Looping
  friend bool operator==(const ToastSound&, const ToastSound&) = default;
};

ToastSound toast_sound(const std::optional<std::string>& sound);

// The Windows sound event address: "ms-winsoundevent:Notification.IM",
// "ms-winsoundevent:Notification.Looping.Alarm3"; empty for the other kinds.
std::string windows_sound_source(const ToastSound& sound);

// The freedesktop sound theme name for the sound ("message-new-instant",
// ...); empty for the system default and for silence.
std::string_view freedesktop_sound_name(const ToastSound& sound);

}  // namespace zentario::notifications
