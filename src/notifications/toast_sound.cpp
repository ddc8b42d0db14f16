#include "notifications/toast_sound.h"

#include <array>

namespace zentario::notifications {
namespace {

// The exact, case-sensitive names of the Event kind; "Default" is checked before these.
constexpr std::array<std::string_view, 4> kEventSounds = {"IM", "Mail", "Reminder", "SMS"};

// "Alarm", "Alarm2".."Alarm10" and the same for "Call"; no "Alarm1", no "Alarm02".
bool is_looping_name(std::string_view name) {
  for (const std::string_view stem : {std::string_view("Alarm"), std::string_view("Call")}) {
    // Prefix test; substr clamps, so a name shorter than the stem simply does not match.
    if (name.substr(0, stem.size()) != stem) continue;
    const std::string_view number = name.substr(stem.size());
    if (number.empty() || number == "10") return true;
    // "Call7" matches here, while "Alarm1", "Alarm02" and "Alarm11" fall through to false.
    if (number.size() == 1 && number[0] >= '2' && number[0] <= '9') return true;
  }
  return false;
}

}  // namespace

ToastSound toast_sound(const std::optional<std::string>& sound) {
  if (!sound) return {};
  if (*sound == "Default") return {ToastSoundKind::SystemDefault, {}};
  for (const std::string_view name : kEventSounds) {
    if (*sound == name) return {ToastSoundKind::Event, *sound};
  }
  if (is_looping_name(*sound)) return {ToastSoundKind::Looping, *sound};
  // Unknown text gets the default ToastSound, whose kind is Silent.
  return {};
}

std::string windows_sound_source(const ToastSound& sound) {
  switch (sound.kind) {
    case ToastSoundKind::Event:
      return "ms-winsoundevent:Notification." + sound.name;
    case ToastSoundKind::Looping:
      return "ms-winsoundevent:Notification.Looping." + sound.name;
    default:
      return {};
  }
}

std::string_view freedesktop_sound_name(const ToastSound& sound) {
  switch (sound.kind) {
    case ToastSoundKind::Event:
      if (sound.name == "Mail") return "message-new-email";
      if (sound.name == "Reminder") return "dialog-information";
      return "message-new-instant";  // "IM", "SMS"
    case ToastSoundKind::Looping:
      // Looping names begin with either "Call" or "Alarm", so anything that is not a Call is an
      // alarm.
      if (sound.name.starts_with("Call")) return "phone-incoming-call";
      return "alarm-clock-elapsed";
    default:
      return {};
  }
}

}  // namespace zentario::notifications
