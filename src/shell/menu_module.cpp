#include "shell/menu_module.h"

#include <algorithm>
#include <string>
#include <utility>

#include "shell/resources_module.h"

namespace zentario::modules {

using bridge::Json;

namespace {

Json reference_json(const MenuEntry& e) {
  return Json::array({e.rid, e.id, menu_kind_name(e.kind)});
}

Error invalid(const bridge::Arguments& args, std::string_view key, std::string_view why) {
  return make_error(bridge::invalid_args_error(args.command(), key, why));
}

}  // namespace

MenuModule::MenuModule(std::shared_ptr<ResourceTable> resources, std::shared_ptr<EventHub> events,
                       std::shared_ptr<MenuPresenter> presenter)
    : resources_(std::move(resources)),
      events_(std::move(events)),
      presenter_(std::move(presenter)) {}

ResourceTable::Id MenuModule::keep(std::shared_ptr<MenuEntry> menu_entry) {
  MenuEntry& kept = *menu_entry;
  kept.rid = resources_->add(std::move(menu_entry));
  return kept.rid;
}

void MenuModule::activated(const std::shared_ptr<MenuEntry>& item) {
  if (item->kind == MenuKind::Check) item->checked = !item->checked;
  if (item->handler) item->handler->send(Json(item->id));
  events_->emit(kMenuEvent, Json(item->id));
}

MenuActivation MenuModule::activation() {
  std::weak_ptr<bool> alive = alive_;
  return [this, alive](const std::shared_ptr<MenuEntry>& item) {
    if (alive.lock()) activated(item);
  };
}

// {rid, kind} or [rid, kind] naming a menu entry of that kind.
Expected<std::shared_ptr<MenuEntry>> MenuModule::reference(const bridge::Arguments& args,
                                                           std::string_view key,
                                                           const Json& json) const {
  Json rid_json;
  Json kind_json;
  if (json.is_array() && json.size() >= 2) {
    rid_json = json[0];
    kind_json = json[json.size() == 3 ? 2 : 1];
  } else if (json.is_object() && json.contains("rid") && json.contains("kind")) {
    rid_json = json["rid"];
    kind_json = json["kind"];
  } else {
    return invalid(args, key, "expected [rid, kind]");
  }
  if (!rid_json.is_number_integer() || rid_json.get<std::int64_t>() < 0 ||
      rid_json.get<std::int64_t>() > std::int64_t{UINT32_MAX} || !kind_json.is_string()) {
    return invalid(args, key, "expected [rid, kind]");
  }
  const auto rid = rid_json.get<std::uint32_t>();
  auto found = resources_->get<MenuEntry>(rid);
  const auto kind = menu_kind_from_name(kind_json.get<std::string>());
  if (!found || !kind || found->kind != *kind) return make_error(unknown_resource_error(rid));
  return found;
}

Expected<std::shared_ptr<MenuEntry>> MenuModule::entry(const bridge::Arguments& args) const {
  auto rid = args.u32("rid");
  if (!rid) return make_error(rid.error());
  auto kind = args.string("kind");
  if (!kind) return make_error(kind.error());
  return reference(args, "rid", Json::array({*rid, *kind}));
}

Expected<Json> MenuModule::create(const bridge::Arguments& args) {
  auto kind_name = args.string("kind");
  if (!kind_name) return make_error(kind_name.error());
  const auto kind = menu_kind_from_name(*kind_name);
  if (!kind) return invalid(args, "kind", "unknown menu kind `" + *kind_name + "`");
  const Json options = args.optional_member("options").value_or(Json::object());
  if (!options.is_object()) return invalid(args, "options", "expected an object");

  auto menu_entry = std::make_shared<MenuEntry>();
  menu_entry->kind = *kind;
  auto text_member = [&](const char* key, std::string& out) -> Expected<void> {
    if (!options.contains(key) || options[key].is_null()) return {};
    if (!options[key].is_string())
      return invalid(args, "options", std::string(key) + " must be a string");
    out = options[key].get<std::string>();
    return {};
  };
  auto flag_member = [&](const char* key, bool& out) -> Expected<void> {
    if (!options.contains(key) || options[key].is_null()) return {};
    if (!options[key].is_boolean())
      return invalid(args, "options", std::string(key) + " must be a boolean");
    out = options[key].get<bool>();
    return {};
  };
  for (auto result :
       {text_member("id", menu_entry->id), text_member("text", menu_entry->text),
        flag_member("enabled", menu_entry->enabled), flag_member("checked", menu_entry->checked)}) {
    if (!result) return make_error(result.error());
  }
  if (menu_entry->id.empty()) menu_entry->id = "menu-" + std::to_string(next_generated_id_++);
  if (options.contains("accelerator") && options["accelerator"].is_string()) {
    auto accelerator = parse_accelerator(options["accelerator"].get<std::string>());
    if (!accelerator) return invalid(args, "options", accelerator.error());
    menu_entry->accelerator = *accelerator;
  }
  if (options.contains("icon") && options["icon"].is_number_integer() &&
      options["icon"].get<std::int64_t>() >= 0) {
    const auto rid = options["icon"].get<std::uint32_t>();
    menu_entry->icon = resources_->get<Image>(rid);
    if (!menu_entry->icon) return make_error(unknown_resource_error(rid));
  }
  if (*kind == MenuKind::Predefined) {
    std::string item_name;
    if (options.contains("item") && options["item"].is_string()) {
      item_name = options["item"].get<std::string>();
    } else if (options.contains("item") && options["item"].is_object() &&
               options["item"].size() == 1) {
      item_name = options["item"].begin().key();
    }
    const auto text = predefined_item_text(item_name);
    if (!text) return invalid(args, "options", "unknown predefined item `" + item_name + "`");
    menu_entry->predefined = item_name;
    if (menu_entry->text.empty()) menu_entry->text = *text;
  }
  if (options.contains("items") && options["items"].is_array()) {
    if (!menu_entry->is_container()) return invalid(args, "options", "only menus hold items");
    for (const Json& item : options["items"]) {
      auto child = reference(args, "options", item);
      if (!child) return make_error(child.error());
      menu_entry->items.push_back(*child);
    }
  }
  if (auto handler = args.optional_member("handler")) {
    auto channel = args.channel("handler");
    if (!channel) return make_error(channel.error());
    menu_entry->handler = *channel;
  }
  const std::string id = menu_entry->id;
  const auto rid = keep(std::move(menu_entry));
  return Json::array({rid, id});
}

Expected<Json> MenuModule::create_default() {
  auto make = [&](MenuKind kind, std::string text, std::string predefined = {}) {
    auto e = std::make_shared<MenuEntry>();
    e->kind = kind;
    e->text = std::move(text);
    e->predefined = std::move(predefined);
    e->id = "menu-" + std::to_string(next_generated_id_++);
    keep(e);
    return e;
  };
  auto predefined = [&](const char* name) {
    return make(MenuKind::Predefined, predefined_item_text(name).value_or(""), name);
  };
  auto menu = make(MenuKind::Menu, "");
  auto file = make(MenuKind::Submenu, "File");
  file->items = {predefined("CloseWindow"), predefined("Quit")};
  auto edit = make(MenuKind::Submenu, "Edit");
  edit->items = {predefined("Undo"),      predefined("Redo"),     predefined("Separator"),
                 predefined("Cut"),       predefined("Copy"),     predefined("Paste"),
                 predefined("Separator"), predefined("SelectAll")};
  auto window = make(MenuKind::Submenu, "Window");
  window->items = {predefined("Minimize"), predefined("Maximize")};
  menu->items = {file, edit, window};
  return Json::array({menu->rid, menu->id});
}

Expected<Json> MenuModule::edit_items(const bridge::Arguments& args, MenuEntry& menu) {
  if (!menu.is_container()) return invalid(args, "kind", "only menus hold items");
  const std::string& command = args.command();
  if (command == "remove") {
    auto item_json = args.member("item");
    if (!item_json) return make_error(item_json.error());
    auto item = reference(args, "item", *item_json);
    if (!item) return make_error(item.error());
    std::erase(menu.items, *item);
    return Json(nullptr);
  }
  if (command == "remove_at") {
    auto position = args.u32("position");
    if (!position) return make_error(position.error());
    if (*position >= menu.items.size()) return Json(nullptr);
    auto removed = menu.items[*position];
    menu.items.erase(menu.items.begin() + *position);
    return reference_json(*removed);
  }
  auto items_json = args.member("items");
  if (!items_json) return make_error(items_json.error());
  // One item alone may come without the surrounding list.
  Json list = *items_json;
  if (!list.is_array() || (list.size() >= 2 && list[0].is_number())) list = Json::array({list});
  std::vector<std::shared_ptr<MenuEntry>> items;
  for (const Json& item_json : list) {
    auto item = reference(args, "items", item_json);
    if (!item) return make_error(item.error());
    if (item->get() == &menu) return invalid(args, "items", "a menu can't hold itself");
    items.push_back(*item);
  }
  std::size_t at = command == "prepend" ? 0 : menu.items.size();
  if (command == "insert") {
    auto position = args.u32("position");
    if (!position) return make_error(position.error());
    at = std::min<std::size_t>(*position, menu.items.size());
  }
  menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(at), items.begin(),
                    items.end());
  return Json(nullptr);
}

bool MenuModule::handle(bridge::Invocation& call) {
  const std::string& command = call.command;
  const bridge::Arguments& args = call.args;
  auto answer = [&](Expected<Json> result) {
    if (result) {
      call.answer.resolve(std::move(*result));
    } else {
      call.answer.reject(result.error());
    }
    return true;
  };

  if (command == "new") return answer(create(args));
  if (command == "create_default") return answer(create_default());
  // Menus that only macOS has: accepted, nothing to do on this platform.
  if (command == "set_as_app_menu" || command == "set_as_help_menu_for_nsapp" ||
      command == "set_as_windows_menu_for_nsapp") {
    return answer(Json(nullptr));
  }

  static const std::string_view entry_commands[] = {"append",
                                                    "prepend",
                                                    "insert",
                                                    "remove",
                                                    "remove_at",
                                                    "items",
                                                    "get",
                                                    "text",
                                                    "set_text",
                                                    "is_enabled",
                                                    "set_enabled",
                                                    "is_checked",
                                                    "set_checked",
                                                    "set_accelerator",
                                                    "set_icon",
                                                    "popup",
                                                    "set_as_window_menu"};
  if (std::find(std::begin(entry_commands), std::end(entry_commands), command) ==
      std::end(entry_commands)) {
    return false;
  }
  auto found = entry(args);
  if (!found) return answer(make_error(found.error()));
  const std::shared_ptr<MenuEntry> e = *found;

  Expected<Json> result = Json(nullptr);
  if (command == "append" || command == "prepend" || command == "insert" || command == "remove" ||
      command == "remove_at") {
    result = edit_items(args, *e);
  } else if (command == "items") {
    Json list = Json::array();
    for (const auto& item : e->items) list.push_back(reference_json(*item));
    result = std::move(list);
  } else if (command == "get") {
    auto id = args.string("id");
    if (!id) return answer(make_error(id.error()));
    auto item = e->find(*id);
    result = item ? reference_json(*item) : Json(nullptr);
  } else if (command == "text") {
    result = Json(e->text);
  } else if (command == "set_text") {
    auto text = args.string("text");
    if (!text) return answer(make_error(text.error()));
    e->text = *text;
  } else if (command == "is_enabled") {
    result = Json(e->enabled);
  } else if (command == "set_enabled") {
    auto enabled = args.boolean("enabled");
    if (!enabled) return answer(make_error(enabled.error()));
    e->enabled = *enabled;
  } else if (command == "is_checked") {
    if (e->kind != MenuKind::Check) return answer(invalid(args, "kind", "not a check item"));
    result = Json(e->checked);
  } else if (command == "set_checked") {
    if (e->kind != MenuKind::Check) return answer(invalid(args, "kind", "not a check item"));
    auto checked = args.boolean("checked");
    if (!checked) return answer(make_error(checked.error()));
    e->checked = *checked;
  } else if (command == "set_accelerator") {
    auto text = args.optional_string("accelerator");
    if (!text) return answer(make_error(text.error()));
    if (!text->has_value()) {
      e->accelerator.reset();
    } else {
      auto accelerator = parse_accelerator(**text);
      if (!accelerator) return answer(invalid(args, "accelerator", accelerator.error()));
      e->accelerator = *accelerator;
    }
  } else if (command == "set_icon") {
    auto icon = args.optional_u32("icon");
    if (!icon) return answer(make_error(icon.error()));
    if (!icon->has_value()) {
      e->icon.reset();
    } else {
      auto image = resources_->get<Image>(**icon);
      if (!image) return answer(make_error(unknown_resource_error(**icon)));
      e->icon = image;
    }
  } else if (command == "popup") {
    if (!e->is_container()) return answer(invalid(args, "kind", "only menus pop up"));
    std::optional<PhysicalPosition> at;
    if (auto position = args.optional_member("at")) {
      if (!position->is_object() || !(*position)["x"].is_number() ||
          !(*position)["y"].is_number()) {
        return answer(invalid(args, "at", "expected {x, y}"));
      }
      at = PhysicalPosition{(*position)["x"].get<int>(), (*position)["y"].get<int>()};
    }
    presenter_->popup(e, at, activation());
  } else if (command == "set_as_window_menu") {
    if (e->kind != MenuKind::Menu)
      return answer(invalid(args, "kind", "only a Menu can be a window's menu"));
    const auto previous = window_menu_;
    window_menu_ = e;
    presenter_->set_window_menu(e, activation());
    result = previous ? Json::array({previous->rid, previous->id}) : Json(nullptr);
  }
  // Any edit may touch what the menu bar shows.
  const bool edits = command.rfind("set_", 0) == 0 || command == "append" || command == "prepend" ||
                     command == "insert" || command.rfind("remove", 0) == 0;
  if (window_menu_ && edits && command != "set_as_window_menu") presenter_->refresh();
  return answer(std::move(result));
}

}  // namespace zentario::modules
