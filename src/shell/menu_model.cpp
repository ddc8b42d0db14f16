#include "shell/menu_model.h"

#include <array>
#include <utility>

namespace zentario::modules {
namespace {

constexpr std::array<std::pair<std::string_view, MenuKind>, 6> kKinds = {{
    {"Menu", MenuKind::Menu},
    {"Submenu", MenuKind::Submenu},
    {"MenuItem", MenuKind::MenuItem},
    {"Check", MenuKind::Check},
    {"Icon", MenuKind::Icon},
    {"Predefined", MenuKind::Predefined},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kPredefined = {{
    {"Separator", ""},
    {"Copy", "Copy"},
    {"Cut", "Cut"},
    {"Paste", "Paste"},
    {"SelectAll", "Select All"},
    {"Undo", "Undo"},
    {"Redo", "Redo"},
    {"Minimize", "Minimize"},
    {"Maximize", "Maximize"},
    {"Fullscreen", "Toggle Full Screen"},
    {"Hide", "Hide"},
    {"HideOthers", "Hide Others"},
    {"ShowAll", "Show All"},
    {"CloseWindow", "Close Window"},
    {"Quit", "Quit"},
    {"About", "About"},
}};

}  // namespace

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
  for (const auto& [text, kind] : kKinds) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [text, k] : kKinds) {
    if (k == kind) return text;
  }
  return "MenuItem";
}

std::optional<std::string> predefined_item_text(std::string_view name) {
  for (const auto& [key, text] : kPredefined) {
    if (key == name) return std::string(text);
  }
  return std::nullopt;
}

std::shared_ptr<MenuEntry> MenuEntry::find(std::string_view wanted_id) {
  for (const auto& item : items) {
    if (item->id == wanted_id) return item;
    if (item->is_container()) {
      if (auto found = item->find(wanted_id)) return found;
    }
  }
  return nullptr;
}

}  // namespace zentario::modules
