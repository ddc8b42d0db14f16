// Action types: named sets of buttons that a notification selects with its
// "actionTypeId". Registered by the page, kept in memory for the process.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace zentario::notifications {

using Json = nlohmann::json;

struct Action {
  std::string id;     // reported back when the button is clicked
  std::string title;  // the button's caption
  bool requires_authentication = false;
  bool foreground = false;
  bool destructive = false;
  bool input = false;
  std::optional<std::string> input_button_title;
  std::optional<std::string> input_placeholder;
};

struct ActionType {
  std::string id;
  std::vector<Action> actions;
  std::optional<std::string> hidden_previews_body_placeholder;
  bool custom_dismiss_action = false;
  bool allow_in_car_play = false;
  bool hidden_previews_show_title = false;
  bool hidden_previews_show_subtitle = false;
};

// Reads the "types" argument: an array of action type records.
Expected<std::vector<ActionType>> read_action_types(const Json& value);

// The action-type table, under a lock of its own.
class ActionTypeTable {
 public:
  // Stores each type in order; a type whose id is present replaces it.
  void register_types(std::vector<ActionType> types);
  // The actions of the type with this id, if one is registered.
  std::optional<std::vector<Action>> actions_of(const std::string& id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ActionType, std::less<>> types_;
};

}  // namespace zentario::notifications
