// Menus as pages build them: a tree of entries kept in the resource table.
// Edited and shown on the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"
#include "shell/accelerator.h"
#include "shell/image.h"
#include "shell/resource_table.h"

namespace zentario::shell {

enum class MenuKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

std::optional<MenuKind> menu_kind_from_name(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);

struct MenuEntry : Resource {
  MenuEntry() = default;
  MenuEntry(const MenuEntry&) = delete;
  MenuEntry& operator=(const MenuEntry&) = delete;
  // Frees a long chain of submenus without one stack frame per level.
  ~MenuEntry() override;

  MenuKind kind = MenuKind::MenuItem;
  ResourceTable::Id rid = 0;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::shared_ptr<const Image> icon;
  std::string predefined;                         // Predefined: "Separator", "Copy", "Paste", ...
  std::vector<std::shared_ptr<MenuEntry>> items;  // Menu and Submenu
  std::optional<bridge::Channel> handler;         // told the id on activation

  bool is_container() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
  // What the page chose the size of (its texts and how many items it put
  // in), counted against the table's bound like an image's pixels.
  std::size_t bytes() const override {
    return id.size() + text.size() + predefined.size() + items.size() * sizeof(items[0]);
  }
  void visit_held(const std::function<void(const Resource&)>& visit) const override {
    if (icon) visit(*icon);
    for (const auto& item : items) visit(*item);
  }
  // The entry with `id` in this tree (this one excluded), or null.
  std::shared_ptr<MenuEntry> find(std::string_view wanted_id) const;
  // Whether `other` is this entry or somewhere in its tree.
  bool reaches(const MenuEntry& other) const;
};

// How far a menu may grow before it is shown: the presenters build one native
// item per shown entry, level by level, and a page must not choose how much
// that costs. A submenu held in two places is shown (and counted) twice.
inline constexpr std::size_t kMaxMenuDepth = 32;
inline constexpr std::size_t kMaxShownMenuEntries = 10000;

// An error text when the menu exceeds the limits above.
Expected<void> check_menu_size(const MenuEntry& menu);

// The predefined items pages may ask for, and the text each shows.
std::optional<std::string> predefined_item_text(std::string_view name);

}  // namespace zentario::shell
