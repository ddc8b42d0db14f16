/*
 * Parses notification action types from JSON and keeps them in a table keyed by id, guarded by one
 * mutex. read_action_types walks the array, read_action_type reads each element, and read_action
 * reads its actions, each level using its own RecordReader whose outcome is adopted into the
 * caller's. The loops stop once the caller's reader is no longer ok.
 */
#include "notifications/action_types.h"

#include <utility>

#include "bridge/record_reader.h"

namespace zentario::notifications {

using bridge::invalid_type_text;
using bridge::RecordReader;
namespace {

std::optional<Action> read_action(const Json& value, const std::string& path, RecordReader& outer) {
  if (!value.is_object()) {
    outer.fail(invalid_type_text(value, "a map", path));
    return std::nullopt;
  }
  RecordReader reader(value, path);
  Action action;
  action.id = reader.required_string("id");
  action.title = reader.required_string("title");
  action.requires_authentication = reader.boolean("requiresAuthentication");
  action.foreground = reader.boolean("foreground");
  action.destructive = reader.boolean("destructive");
  action.input = reader.boolean("input");
  action.input_button_title = reader.optional_string("inputButtonTitle");
  action.input_placeholder = reader.optional_string("inputPlaceholder");
  // The action is returned only while the caller's reader is still ok, so one bad field drops the
  // whole action.
  outer.adopt(reader);
  if (!outer.ok()) return std::nullopt;
  return action;
}

std::optional<ActionType> read_action_type(const Json& value, const std::string& path,
                                           RecordReader& outer) {
  if (!value.is_object()) {
    outer.fail(invalid_type_text(value, "a map", path));
    return std::nullopt;
  }
  RecordReader reader(value, path);
  ActionType type;
  type.id = reader.required_string("id");
  if (const Json* actions = reader.array("actions")) {
    // With three actions and the second malformed, the third is never read.
    for (std::size_t i = 0; i < actions->size() && reader.ok(); ++i) {
      // Paths nest through name_of, so a fault in the second action is named from "actions[1]".
      auto action =
          read_action((*actions)[i], reader.name_of("actions[" + std::to_string(i) + "]"), reader);
      if (action) type.actions.push_back(std::move(*action));
    }
  }
  type.hidden_previews_body_placeholder = reader.optional_string("hiddenPreviewsBodyPlaceholder");
  type.custom_dismiss_action = reader.boolean("customDismissAction");
  type.allow_in_car_play = reader.boolean("allowInCarPlay");
  type.hidden_previews_show_title = reader.boolean("hiddenPreviewsShowTitle");
  type.hidden_previews_show_subtitle = reader.boolean("hiddenPreviewsShowSubtitle");
  outer.adopt(reader);
  if (!outer.ok()) return std::nullopt;
  return type;
}

}  // namespace

Expected<std::vector<ActionType>> read_action_types(const Json& value) {
  if (!value.is_array()) {
    return make_error(invalid_type_text(value, "a sequence of action types", ""));
  }
  // This reader over an empty map reads no fields itself; it only collects each element's outcome
  // and holds the error that is returned.
  const Json empty = Json::object();
  RecordReader reader(empty, "");
  std::vector<ActionType> types;
  for (std::size_t i = 0; i < value.size() && reader.ok(); ++i) {
    auto type = read_action_type(value[i], "[" + std::to_string(i) + "]", reader);
    if (type) types.push_back(std::move(*type));
  }
  // Types that parsed before the failure are discarded, so the result is all or nothing.
  if (!reader.ok()) return make_error(*reader.error());
  return types;
}

// A type with an existing id replaces it; within one call a later duplicate wins.
void ActionTypeTable::register_types(std::vector<ActionType> types) {
  std::lock_guard lock(mutex_);
  for (ActionType& type : types) {
    // The id is copied first because the type is moved into the value.
    std::string id = type.id;
    types_.insert_or_assign(std::move(id), std::move(type));
  }
}

// The caller gets its own copy of the actions, made under the lock; an unknown id gives nullopt.
std::optional<std::vector<Action>> ActionTypeTable::actions_of(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto found = types_.find(id);
  if (found == types_.end()) return std::nullopt;
  return found->second.actions;
}

}  // namespace zentario::notifications
