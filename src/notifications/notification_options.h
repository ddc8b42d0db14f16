// The notification options record: what a page sends as "options" with the
// notify command, and what listeners get back, complete, with an
// "actionPerformed" event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/expected.h"
#include "notifications/notification_schedule.h"
#include "url/url.h"

namespace zentario::notifications {

using Json = nlohmann::json;

struct Attachment {
  std::string id;
  url::Url url;  // absolute
};

// Members left out are empty optionals, false, or empty lists; "extra" is an
// object. Only the title, body and sound change what the desktop shows.
struct NotificationOptions {
  std::optional<std::int32_t> id;
  std::optional<std::string> channel_id;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<Schedule> schedule;
  std::optional<std::string> large_body;
  std::optional<std::string> summary;
  std::optional<std::string> action_type_id;
  std::optional<std::string> group;
  bool group_summary = false;
  std::optional<std::string> sound;
  std::vector<std::string> inbox_lines;
  std::optional<std::string> icon;
  std::optional<std::string> large_icon;
  std::optional<std::string> icon_color;
  std::vector<Attachment> attachments;
  Json extra = Json::object();
  bool ongoing = false;
  bool auto_cancel = false;
  bool silent = false;
  std::optional<std::int64_t> when;
  bool uses_chronometer = false;
  bool chronometer_count_down = false;
};

// Reads the record from the JSON value of "options". Strings, "schedule" and
// "when" may be null (left out); every other member must have its own type
// when present. The error is the reader's text for the bridge's
// invalid-argument message.
Expected<NotificationOptions> read_notification_options(const Json& value);

// The complete record, all 23 members present: left-out strings, "schedule"
// and "when" as null, booleans as false, lists and "extra" empty.
Json notification_options_to_json(const NotificationOptions& options);

}  // namespace zentario::notifications
