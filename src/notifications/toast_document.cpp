/*
 * Builds the XML element tree for one Windows toast from a ToastRequest, picking the binding
 * template by Windows major version and the audio element from the sound table.
 */
#include "notifications/toast_document.h"

#include "notifications/toast_sound.h"

namespace zentario::notifications {
namespace {

XmlElement text_line(const char* id, std::string text) {
  return XmlElement{"text", {{"id", id}}, std::move(text), {}};
}

}  // namespace

XmlElement build_toast_document(const ToastRequest& request, unsigned windows_major_version) {
  XmlElement binding{
      "binding",
      {{"template", windows_major_version > 6 ? "ToastGeneric" : "ToastText04"}},
      {},
      {text_line("1", request.title), text_line("2", {}), text_line("3", request.body)}};
  XmlElement toast{"toast", {{"duration", "short"}}, {}, {}};
  toast.children.push_back(XmlElement{"visual", {}, {}, {std::move(binding)}});

  const ToastSound sound = toast_sound(request.sound);
  // A silent sound writes silent="true", while the system default writes no audio element and
  // leaves the desktop's own sound.
  if (sound.kind == ToastSoundKind::Silent) {
    toast.children.push_back(XmlElement{"audio", {{"silent", "true"}}, {}, {}});
  } else if (sound.kind != ToastSoundKind::SystemDefault) {
    toast.children.push_back(XmlElement{"audio", {{"src", windows_sound_source(sound)}}, {}, {}});
  }

  if (!request.buttons.empty()) {
    XmlElement actions{"actions", {}, {}, {}};
    for (const ToastButton& button : request.buttons) {
      actions.children.push_back(XmlElement{
          "action", {{"content", button.caption}, {"arguments", button.argument}}, {}, {}});
    }
    toast.children.push_back(std::move(actions));
  }
  return toast;
}

}  // namespace zentario::notifications
