#include "shell/menu_model.h"

#include <array>
#include <string>
#include <unordered_set>
#include <utility>

namespace zentario::shell {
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

MenuEntry::~MenuEntry() {
  // Children this entry alone holds are emptied here, in a loop, before they
  // go; what others still hold stays theirs.
  std::vector<std::shared_ptr<MenuEntry>> pending = std::move(items);
  while (!pending.empty()) {
    std::shared_ptr<MenuEntry> last = std::move(pending.back());
    pending.pop_back();
    if (last && last.use_count() == 1) {
      for (auto& child : last->items) pending.push_back(std::move(child));
      last->items.clear();
    }
  }
}

// Both walks below keep their own stack and visit each entry once, so a
// deep or widely shared tree costs neither stack depth nor repeated work.
std::shared_ptr<MenuEntry> MenuEntry::find(std::string_view wanted_id) const {
  // Depth first, in order, as the menu reads from the top.
  struct Position {
    const MenuEntry* menu;
    std::size_t next;
  };
  std::vector<Position> pending{{this, 0}};
  std::unordered_set<const MenuEntry*> seen{this};
  while (!pending.empty()) {
    const MenuEntry* menu = pending.back().menu;
    const std::size_t index = pending.back().next++;
    if (index >= menu->items.size()) {
      pending.pop_back();
      continue;
    }
    const std::shared_ptr<MenuEntry>& item = menu->items[index];
    if (item->id == wanted_id) return item;
    if (item->is_container() && seen.insert(item.get()).second) pending.push_back({item.get(), 0});
  }
  return nullptr;
}

bool MenuEntry::reaches(const MenuEntry& other) const {
  std::vector<const MenuEntry*> pending{this};
  std::unordered_set<const MenuEntry*> seen{this};
  while (!pending.empty()) {
    const MenuEntry* entry = pending.back();
    pending.pop_back();
    if (entry == &other) return true;
    for (const auto& item : entry->items) {
      if (seen.insert(item.get()).second) pending.push_back(item.get());
    }
  }
  return false;
}

Expected<void> check_menu_size(const MenuEntry& menu) {
  // Walks the menu as it is shown, with shared submenus repeated; stops at
  // the first limit passed, so the walk itself is bounded too.
  struct Level {
    const MenuEntry* menu;
    std::size_t depth;
  };
  std::vector<Level> pending{{&menu, 1}};
  std::size_t shown = 0;
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    if (level.depth > kMaxMenuDepth) {
      return make_error("the menu nests deeper than " + std::to_string(kMaxMenuDepth) + " levels");
    }
    for (const auto& item : level.menu->items) {
      if (++shown > kMaxShownMenuEntries) {
        return make_error("the menu holds more than " + std::to_string(kMaxShownMenuEntries) +
                          " entries");
      }
      if (item->is_container()) pending.push_back({item.get(), level.depth + 1});
    }
  }
  return {};
}

}  // namespace zentario::shell
