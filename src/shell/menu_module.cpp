/*
 * Answers the page's menu commands: building entries, editing them, and showing them as a popup or
 * as the window's menu. `create` and `create_default` make entries and store them with `keep`,
 * which also gives each entry its rid. Later commands name an entry by rid and kind; `entry` and
 * `reference` look it up, and `on_entry` wraps each per-entry method so this lookup always runs
 * first. After an edit succeeds, `on_entry` refreshes the window menu, if one is set. Activations
 * come back through the callback made by `activation`, which runs `activated`.
 */
#include "shell/menu_module.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "bridge/command_table.h"
#include "bridge/record_reader.h"
#include "shell/resources_module.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandHandler;
using bridge::CommandTable;

using bridge::Json;

namespace {

// The same [rid, id, kind] form that `reference` accepts back, because it takes the kind from
// index 2 when an array has three elements.
Json reference_json(const MenuEntry& e) {
  return Json::array({e.rid, e.id, menu_kind_name(e.kind)});
}

// The error names the command and the argument that was refused.
Error invalid(const bridge::Arguments& args, std::string_view key, std::string_view why) {
  return make_error(bridge::invalid_args_error(args.command(), key, why));
}

// A page coordinate as a whole pixel, within what an int holds.
int pixel(const Json& number) {
  // The NaN test must come first, because clamp passes NaN through and casting NaN to int is
  // undefined. Other values are rounded, then clamped: 12.6 becomes 13, 1e12 becomes INT_MAX and
  // -infinity becomes INT_MIN.
  const double value = number.get<double>();
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp<double>(std::round(value), std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()));
}

}  // namespace

MenuModule::MenuModule(std::shared_ptr<ResourceTable> resources, std::shared_ptr<EventHub> events,
                       std::shared_ptr<MenuPresenter> presenter)
    : resources_(std::move(resources)),
      events_(std::move(events)),
      presenter_(std::move(presenter)) {}

// Commands on one entry named by `rid` and `kind`. Edits may change what the
// menu bar shows, so it is rebuilt after them.
CommandHandler<MenuModule> MenuModule::on_entry(EntryCommand command, bool edits) {
  // The method only runs on an entry that exists and has the named kind. The refresh needs all
  // three of these: the call succeeded, the command is marked as an edit, and a window menu has
  // been set. It rebuilds the whole bar even when the edited entry is not in it.
  return answers_with<MenuModule>(
      [command, edits](MenuModule& self, const bridge::Invocation& call) -> Expected<Json> {
        auto found = self.entry(call.args);
        if (!found) return make_error(found.error());
        auto result = (self.*command)(call.args, *found);
        if (result && edits && self.window_menu_) self.presenter_->refresh();
        return result;
      });
}

bridge::Commands MenuModule::commands() {
  // Menus that only macOS has: accepted, nothing to do on this platform.
  static const auto accepted = answers_with<MenuModule>(
      [](MenuModule&, const bridge::Invocation&) -> Expected<Json> { return Json(nullptr); });
  // The table is static, so it is built once and shared by every module. Each handler takes the
  // module as a parameter, and `bind_commands` ties the table to this one.
  static const CommandTable<MenuModule> table = {
      {"new", answers_with<MenuModule>(&MenuModule::create)},
      {"create_default", answers_with<MenuModule>(&MenuModule::create_default)},
      {"set_as_app_menu", accepted},
      {"set_as_help_menu_for_nsapp", accepted},
      {"set_as_windows_menu_for_nsapp", accepted},
      {"append", on_entry(&MenuModule::insert_items, true)},
      {"prepend", on_entry(&MenuModule::insert_items, true)},
      {"insert", on_entry(&MenuModule::insert_items, true)},
      {"remove", on_entry(&MenuModule::remove, true)},
      {"remove_at", on_entry(&MenuModule::remove_at, true)},
      {"items", on_entry(&MenuModule::items, false)},
      {"get", on_entry(&MenuModule::get, false)},
      {"text", on_entry(&MenuModule::text, false)},
      {"set_text", on_entry(&MenuModule::set_text, true)},
      {"is_enabled", on_entry(&MenuModule::is_enabled, false)},
      {"set_enabled", on_entry(&MenuModule::set_enabled, true)},
      {"is_checked", on_entry(&MenuModule::is_checked, false)},
      {"set_checked", on_entry(&MenuModule::set_checked, true)},
      {"set_accelerator", on_entry(&MenuModule::set_accelerator, true)},
      {"set_icon", on_entry(&MenuModule::set_icon, true)},
      {"popup", on_entry(&MenuModule::popup, false)},
      {"set_as_window_menu", on_entry(&MenuModule::set_as_window_menu, false)},
  };
  return bind_commands(table, *this);
}

// The reference is taken before the move, because `menu_entry` is empty afterwards. The rid is
// written only when the table accepts the entry; otherwise `kept.rid` keeps its old value.
Expected<ResourceTable::Id> MenuModule::keep(std::shared_ptr<MenuEntry> menu_entry) {
  MenuEntry& kept = *menu_entry;
  auto rid = resources_->add(std::move(menu_entry));
  if (rid) kept.rid = *rid;
  return rid;
}

void MenuModule::activated(const std::shared_ptr<MenuEntry>& item) {
  // The check state flips before anyone is told, so an `is_checked` call made in response already
  // sees the new value. The entry's own handler is told first, then every listener on the hub.
  if (item->kind == MenuKind::Check) item->checked = !item->checked;
  if (item->handler) item->handler->send(Json(item->id));
  events_->emit(kMenuEvent, Json(item->id));
}

MenuActivation MenuModule::activation() {
  // The callback holds `this` without ownership. Once the flag in `alive_` is released, the lock
  // returns null and a late activation is dropped instead of reaching this module.
  std::weak_ptr<bool> alive = alive_;
  return [this, alive](const std::shared_ptr<MenuEntry>& item) {
    // Called from the toolkit's signal handlers, which no exception may cross.
    try {
      if (alive.lock()) activated(item);
    } catch (...) {  // dropped: there is no call to answer
    }
  };
}

// {rid, kind} or [rid, kind] naming a menu entry of that kind.
Expected<std::shared_ptr<MenuEntry>> MenuModule::reference(const bridge::Arguments& args,
                                                           std::string_view key,
                                                           const Json& json) const {
  Json rid_json;
  Json kind_json;
  // [7, "Menu"] reads the kind from index 1. [7, "save", "MenuItem"] reads it from index 2, as
  // `reference_json` writes it. Any other array length uses index 1.
  if (json.is_array() && json.size() >= 2) {
    rid_json = json[0];
    kind_json = json[json.size() == 3 ? 2 : 1];
  } else if (json.is_object() && json.contains("rid") && json.contains("kind")) {
    rid_json = json["rid"];
    kind_json = json["kind"];
  } else {
    return invalid(args, key, "expected [rid, kind]");
  }
  // The range is checked before `get<std::uint32_t>`, so a negative or oversized number is refused
  // rather than turned into some other rid.
  if (!rid_json.is_number_integer() || rid_json.get<std::int64_t>() < 0 ||
      rid_json.get<std::int64_t>() > std::int64_t{UINT32_MAX} || !kind_json.is_string()) {
    return invalid(args, key, "expected [rid, kind]");
  }
  const auto rid = rid_json.get<std::uint32_t>();
  auto found = resources_->get<MenuEntry>(rid);
  const auto kind = menu_kind_from_name(kind_json.get<std::string>());
  // A rid whose entry has a different kind gets the same unknown-resource error as a missing rid,
  // so an entry can only be used under its own kind.
  if (!found || !kind || found->kind != *kind) return make_error(unknown_resource_error(rid));
  return found;
}

// Packs the separate rid and kind arguments into the two-element array form, so both ways of
// naming an entry go through the same range and kind checks.
Expected<std::shared_ptr<MenuEntry>> MenuModule::entry(const bridge::Arguments& args) const {
  auto rid = args.u32("rid");
  if (!rid) return make_error(rid.error());
  auto kind = args.string("kind");
  if (!kind) return make_error(kind.error());
  return reference(args, "rid", Json::array({*rid, *kind}));
}

Expected<Json> MenuModule::create(const bridge::Invocation& call) {
  const bridge::Arguments& args = call.args;
  auto kind_name = args.string("kind");
  if (!kind_name) return make_error(kind_name.error());
  const auto kind = menu_kind_from_name(*kind_name);
  if (!kind) return invalid(args, "kind", "unknown menu kind `" + *kind_name + "`");
  // With no options, every member falls back to its default. Options that are not an object are
  // refused.
  const Json options = args.optional_member("options").value_or(Json::object());
  if (!options.is_object()) return invalid(args, "options", "expected an object");

  auto menu_entry = std::make_shared<MenuEntry>();
  menu_entry->kind = *kind;
  // Members left out or null keep their defaults.
  bridge::RecordReader reader(options, "");
  menu_entry->id = reader.optional_string("id").value_or("");
  menu_entry->text = reader.optional_string("text").value_or("");
  menu_entry->enabled = reader.optional_boolean("enabled").value_or(true);
  menu_entry->checked = reader.optional_boolean("checked").value_or(false);
  // Only a text accelerator and an image number mean something here; other
  // forms of these two are ignored rather than refused.
  const Json* accelerator_json = reader.present("accelerator");
  // The reader collects its failures as it goes; they are all reported at once by the
  // `reader.ok()` test below.
  const auto accelerator = accelerator_json != nullptr && accelerator_json->is_string()
                               ? reader.optional_string("accelerator")
                               : std::nullopt;
  const Json* icon_json = reader.present("icon");
  const auto icon = icon_json != nullptr && icon_json->is_number_integer()
                        ? reader.optional_integer("icon", 0, UINT32_MAX, true)
                        : std::nullopt;
  const Json* item = reader.present("item");
  const Json* items = reader.present("items");
  // An `items` value that is not a list is recorded as a type failure and reported together with
  // any earlier reader failure.
  if (items != nullptr && !items->is_array()) reader.fail_type("items", *items, "a sequence");
  if (!reader.ok()) return invalid(args, "options", *reader.error());

  // Each generated id takes the next counter value. The counter is shared with `create_default`,
  // so generated ids never repeat within one module.
  if (menu_entry->id.empty()) menu_entry->id = "menu-" + std::to_string(next_generated_id_++);
  if (accelerator) {
    auto parsed = parse_accelerator(*accelerator);
    if (!parsed) return invalid(args, "options", parsed.error());
    menu_entry->accelerator = *parsed;
  }
  if (icon) {
    // The value was read with bounds 0 and UINT32_MAX, so this cast keeps it unchanged.
    const auto rid = static_cast<ResourceTable::Id>(*icon);
    menu_entry->icon = resources_->get<Image>(rid);
    if (!menu_entry->icon) return make_error(unknown_resource_error(rid));
  }
  // "Copy" and {"Copy": ...} both name the Copy item. Any other shape is refused as an unknown
  // predefined item. The table's text is used only when the page gave no text of its own;
  // "Separator" brings an empty text.
  if (*kind == MenuKind::Predefined) {
    // A name, or a map with the name as its only key.
    std::string item_name;
    if (item != nullptr && item->is_string()) {
      item_name = item->get<std::string>();
    } else if (item != nullptr && item->is_object() && item->size() == 1) {
      item_name = item->begin().key();
    }
    const auto text = predefined_item_text(item_name);
    if (!text) return invalid(args, "options", "unknown predefined item `" + item_name + "`");
    menu_entry->predefined = item_name;
    if (menu_entry->text.empty()) menu_entry->text = *text;
  }
  // The new entry has no rid yet, so none of its children can reach it and no cycle check is
  // needed. The size check covers this menu alone, because no other menu holds it yet.
  if (items != nullptr) {
    if (!menu_entry->is_container()) return invalid(args, "options", "only menus hold items");
    for (const Json& child_json : *items) {
      auto child = reference(args, "options", child_json);
      if (!child) return make_error(child.error());
      menu_entry->items.push_back(*child);
    }
    if (auto size = check_menu_size(*menu_entry); !size) {
      return invalid(args, "options", size.error());
    }
  }
  // `optional_member` only tests whether a handler is present; `args.channel` then reads it and
  // reports any error.
  if (auto handler = args.optional_member("handler")) {
    auto channel = args.channel("handler");
    if (!channel) return make_error(channel.error());
    menu_entry->handler = *channel;
  }
  // The id is copied before the entry is moved into the table.
  const std::string id = menu_entry->id;
  const auto rid = keep(std::move(menu_entry));
  if (!rid) return make_error(rid.error());
  return Json::array({*rid, id});
}

Expected<Json> MenuModule::create_default(const bridge::Invocation&) {
  // Building continues after the table refuses an entry, so the tree is always complete. `full`
  // keeps only the first refusal, and that is what gets returned.
  std::optional<std::string> full;
  auto make = [&](MenuKind kind, std::string text, std::string predefined = {}) {
    auto e = std::make_shared<MenuEntry>();
    e->kind = kind;
    e->text = std::move(text);
    e->predefined = std::move(predefined);
    e->id = "menu-" + std::to_string(next_generated_id_++);
    if (auto kept = keep(e); !kept && !full) full = kept.error();
    return e;
  };
  auto predefined = [&](const char* name) {
    return make(MenuKind::Predefined, predefined_item_text(name).value_or(""), name);
  };
  auto menu = make(MenuKind::Menu, "");
  auto file = make(MenuKind::Submenu, "File");
  // Items are assigned after each submenu was kept, so `keep` saw each entry with an empty list.
  file->items = {predefined("CloseWindow"), predefined("Quit")};
  auto edit = make(MenuKind::Submenu, "Edit");
  edit->items = {predefined("Undo"),      predefined("Redo"),     predefined("Separator"),
                 predefined("Cut"),       predefined("Copy"),     predefined("Paste"),
                 predefined("Separator"), predefined("SelectAll")};
  auto window = make(MenuKind::Submenu, "Window");
  window->items = {predefined("Minimize"), predefined("Maximize")};
  menu->items = {file, edit, window};
  // What was kept before the table filled up goes with the document.
  if (full) return make_error(*full);
  return Json::array({menu->rid, menu->id});
}

// append, prepend and insert.
Expected<Json> MenuModule::insert_items(const bridge::Arguments& args,
                                        const std::shared_ptr<MenuEntry>& menu) {
  if (!menu->is_container()) return invalid(args, "kind", "only menus hold items");
  auto items_json = args.member("items");
  if (!items_json) return make_error(items_json.error());
  // One item alone may come without the surrounding list.
  Json list = *items_json;
  // A bare reference becomes a one-element list. This covers any non-array, and any array of two
  // or more whose first element is a number: [5, "Menu"] becomes [[5, "Menu"]], while [[5,
  // "Menu"], [6, "Check"]] stays a list.
  if (!list.is_array() || (list.size() >= 2 && list[0].is_number())) list = Json::array({list});
  std::vector<std::shared_ptr<MenuEntry>> items;
  for (const Json& item_json : list) {
    auto item = reference(args, "items", item_json);
    if (!item) return make_error(item.error());
    // A cycle would make every later walk of the menu endless.
    if (*item == menu) return invalid(args, "items", "a menu can't hold itself");
    // `reaches` looks at the item's whole tree, so this also refuses a menu that holds `menu`
    // several levels down.
    if ((*item)->reaches(*menu)) {
      return invalid(args, "items", "a menu can't hold a menu that holds it");
    }
    items.push_back(*item);
  }
  // `prepend` inserts at 0 and `append` at the end. `insert` clamps its position: position 10 in a
  // three-item menu inserts at 3.
  std::size_t at = args.command() == "prepend" ? 0 : menu->items.size();
  if (args.command() == "insert") {
    auto position = args.u32("position");
    if (!position) return make_error(position.error());
    at = std::min<std::size_t>(*position, menu->items.size());
  }
  const auto first = menu->items.begin() + static_cast<std::ptrdiff_t>(at);
  menu->items.insert(first, items.begin(), items.end());
  // The window menu is checked too, because this menu may sit inside it, perhaps in several
  // places. On any failure, exactly the range [at, at + count) is erased, which puts the list back
  // as it was.
  auto size = check_menu_size(*menu);
  if (size && window_menu_) size = check_menu_size(*window_menu_);
  auto counted = size ? resources_->resize(menu->rid, menu->bytes()) : Expected<void>();
  if (!size || !counted) {
    const auto inserted = menu->items.begin() + static_cast<std::ptrdiff_t>(at);
    menu->items.erase(inserted, inserted + static_cast<std::ptrdiff_t>(items.size()));
    if (!counted) return make_error(counted.error());
    return invalid(args, "items", size.error());
  }
  return Json(nullptr);
}

Expected<Json> MenuModule::remove(const bridge::Arguments& args,
                                  const std::shared_ptr<MenuEntry>& menu) {
  if (!menu->is_container()) return invalid(args, "kind", "only menus hold items");
  auto item_json = args.member("item");
  if (!item_json) return make_error(item_json.error());
  auto item = reference(args, "item", *item_json);
  if (!item) return make_error(item.error());
  // Every place the item appears in this menu is removed. An item that is not there is no error.
  std::erase(menu->items, *item);
  (void)resources_->resize(menu->rid, menu->bytes());  // smaller: always fits
  return Json(nullptr);
}

Expected<Json> MenuModule::remove_at(const bridge::Arguments& args,
                                     const std::shared_ptr<MenuEntry>& menu) {
  if (!menu->is_container()) return invalid(args, "kind", "only menus hold items");
  auto position = args.u32("position");
  if (!position) return make_error(position.error());
  // A position past the end is ignored and answers null, not an error.
  if (*position >= menu->items.size()) return Json(nullptr);
  auto removed = menu->items[*position];
  menu->items.erase(menu->items.begin() + *position);
  (void)resources_->resize(menu->rid, menu->bytes());  // smaller: always fits
  // The removed entry stays in the table and can still be used or added again.
  return reference_json(*removed);
}

Expected<Json> MenuModule::items(const bridge::Arguments&, const std::shared_ptr<MenuEntry>& e) {
  Json list = Json::array();
  for (const auto& item : e->items) list.push_back(reference_json(*item));
  return list;
}

Expected<Json> MenuModule::get(const bridge::Arguments& args, const std::shared_ptr<MenuEntry>& e) {
  auto id = args.string("id");
  if (!id) return make_error(id.error());
  // The entry itself is never matched; the first match in top-to-bottom order wins.
  auto item = e->find(*id);
  return item ? reference_json(*item) : Json(nullptr);
}

Expected<Json> MenuModule::text(const bridge::Arguments&, const std::shared_ptr<MenuEntry>& e) {
  return Json(e->text);
}

Expected<Json> MenuModule::set_text(const bridge::Arguments& args,
                                    const std::shared_ptr<MenuEntry>& e) {
  auto text = args.string("text");
  if (!text) return make_error(text.error());
  // Counted before it is kept, so a refused text never grows the process.
  const std::size_t size = e->bytes() - e->text.size() + text->size();
  if (auto counted = resources_->resize(e->rid, size); !counted) {
    return make_error(counted.error());
  }
  e->text = std::move(*text);
  return Json(nullptr);
}

Expected<Json> MenuModule::is_enabled(const bridge::Arguments&,
                                      const std::shared_ptr<MenuEntry>& e) {
  return Json(e->enabled);
}

Expected<Json> MenuModule::set_enabled(const bridge::Arguments& args,
                                       const std::shared_ptr<MenuEntry>& e) {
  auto enabled = args.boolean("enabled");
  if (!enabled) return make_error(enabled.error());
  e->enabled = *enabled;
  return Json(nullptr);
}

Expected<Json> MenuModule::is_checked(const bridge::Arguments& args,
                                      const std::shared_ptr<MenuEntry>& e) {
  // Only Check entries have a state to report; other kinds are refused.
  if (e->kind != MenuKind::Check) return invalid(args, "kind", "not a check item");
  return Json(e->checked);
}

Expected<Json> MenuModule::set_checked(const bridge::Arguments& args,
                                       const std::shared_ptr<MenuEntry>& e) {
  if (e->kind != MenuKind::Check) return invalid(args, "kind", "not a check item");
  auto checked = args.boolean("checked");
  if (!checked) return make_error(checked.error());
  e->checked = *checked;
  return Json(nullptr);
}

Expected<Json> MenuModule::set_accelerator(const bridge::Arguments& args,
                                           const std::shared_ptr<MenuEntry>& e) {
  auto text = args.optional_string("accelerator");
  if (!text) return make_error(text.error());
  // With no text given, the shortcut is cleared. A text that does not parse leaves the old
  // shortcut in place.
  if (!text->has_value()) {
    e->accelerator.reset();
    return Json(nullptr);
  }
  auto accelerator = parse_accelerator(**text);
  if (!accelerator) return invalid(args, "accelerator", accelerator.error());
  e->accelerator = *accelerator;
  return Json(nullptr);
}

Expected<Json> MenuModule::set_icon(const bridge::Arguments& args,
                                    const std::shared_ptr<MenuEntry>& e) {
  auto icon = args.optional_u32("icon");
  if (!icon) return make_error(icon.error());
  // With no number given, the icon is cleared. An unknown image leaves the old icon in place.
  if (!icon->has_value()) {
    e->icon.reset();
    return Json(nullptr);
  }
  auto image = resources_->get<Image>(**icon);
  if (!image) return make_error(unknown_resource_error(**icon));
  e->icon = image;
  return Json(nullptr);
}

Expected<Json> MenuModule::popup(const bridge::Arguments& args,
                                 const std::shared_ptr<MenuEntry>& e) {
  if (!e->is_container()) return invalid(args, "kind", "only menus pop up");
  // Checked before every popup, because shared submenus may have grown since they were last
  // checked. Each shown entry becomes one native item.
  if (auto size = check_menu_size(*e); !size) return make_error(size.error());
  std::optional<PhysicalPosition> at;
  // Without `at`, the presenter is given no position.
  if (auto position = args.optional_member("at")) {
    if (!position->is_object() || !(*position)["x"].is_number() || !(*position)["y"].is_number()) {
      return invalid(args, "at", "expected {x, y}");
    }
    at = PhysicalPosition{pixel((*position)["x"]), pixel((*position)["y"])};
  }
  presenter_->popup(e, at, activation());
  return Json(nullptr);
}

Expected<Json> MenuModule::set_as_window_menu(const bridge::Arguments& args,
                                              const std::shared_ptr<MenuEntry>& e) {
  if (e->kind != MenuKind::Menu) {
    return invalid(args, "kind", "only a Menu can be a window's menu");
  }
  if (auto size = check_menu_size(*e); !size) return make_error(size.error());
  // Keeping `window_menu_` makes later edits refresh the bar and makes `insert_items` check its
  // size. The old menu is returned as [rid, id], or null the first time.
  const auto previous = window_menu_;
  window_menu_ = e;
  presenter_->set_window_menu(e, activation());
  return previous ? Json::array({previous->rid, previous->id}) : Json(nullptr);
}

}  // namespace zentario::shell
