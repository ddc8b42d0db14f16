/*
 * Converts the notify command's options between JSON and NotificationOptions. Reading goes through
 * one RecordReader: each member is read in turn, nested readers for attachments and the schedule
 * pass their problems back through adopt, and the record is returned only if the reader is still
 * ok at the end. Writing produces every member, with null for absent optional values, so listeners
 * always see the same shape whatever the page sent.
 */
#include "notifications/notification_options.h"

#include <limits>
#include <utility>

#include "bridge/record_reader.h"

namespace zentario::notifications {

using bridge::invalid_type_text;
using bridge::invalid_value_text;
using bridge::RecordReader;
namespace {

// Stops at the first bad attachment; the items already read are returned, but the caller drops
// them because the reader has failed.
std::vector<Attachment> read_attachments(RecordReader& reader) {
  std::vector<Attachment> attachments;
  const Json* list = reader.array("attachments");
  if (!list) return attachments;
  // The ok check also stops the loop once any earlier problem has been recorded.
  for (std::size_t i = 0; i < list->size() && reader.ok(); ++i) {
    const Json& item = (*list)[i];
    const std::string path = reader.name_of("attachments[" + std::to_string(i) + "]");
    if (!item.is_object()) {
      reader.fail(invalid_type_text(item, "an attachment object", path));
      break;
    }
    RecordReader item_reader(item, path);
    std::string id = item_reader.required_string("id");
    const std::string url_text = item_reader.required_string("url");
    // id and url are both read before adopting, so the URL is parsed only when both were present
    // as strings.
    reader.adopt(item_reader);
    if (!reader.ok()) break;
    // The error text asks for an absolute URL and names this item's url field.
    auto url = url::Url::parse(url_text);
    if (!url) {
      reader.fail(
          invalid_value_text(Json(url_text), "an absolute URL", item_reader.name_of("url")));
      break;
    }
    attachments.push_back(Attachment{std::move(id), std::move(*url)});
  }
  return attachments;
}

// An absent string becomes JSON null, the form left-out strings take on output.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Expected<NotificationOptions> read_notification_options(const Json& value) {
  if (!value.is_object()) {
    return make_error(invalid_type_text(value, "a notification options map", ""));
  }
  RecordReader reader(value, "");
  NotificationOptions options;
  // The id must fit in int32, and the false keeps null from counting as left out, unlike when
  // below, whose true allows null.
  if (const auto id = reader.optional_integer("id", std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max(), false)) {
    options.id = static_cast<std::int32_t>(*id);
  }
  options.channel_id = reader.optional_string("channelId");
  options.title = reader.optional_string("title");
  options.body = reader.optional_string("body");
  // The true lets a null schedule count as left out.
  if (const Json* schedule = reader.object("schedule", true)) {
    options.schedule = read_schedule(*schedule, reader);
  }
  options.large_body = reader.optional_string("largeBody");
  options.summary = reader.optional_string("summary");
  options.action_type_id = reader.optional_string("actionTypeId");
  options.group = reader.optional_string("group");
  options.group_summary = reader.boolean("groupSummary");
  options.sound = reader.optional_string("sound");
  options.inbox_lines = reader.string_array("inboxLines");
  options.icon = reader.optional_string("icon");
  options.large_icon = reader.optional_string("largeIcon");
  options.icon_color = reader.optional_string("iconColor");
  options.attachments = read_attachments(reader);
  // When absent, extra keeps its default empty object.
  if (const Json* extra = reader.object("extra")) options.extra = *extra;
  options.ongoing = reader.boolean("ongoing");
  options.auto_cancel = reader.boolean("autoCancel");
  options.silent = reader.boolean("silent");
  options.when = reader.optional_integer("when", std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max(), true);
  options.uses_chronometer = reader.boolean("usesChronometer");
  options.chronometer_count_down = reader.boolean("chronometerCountDown");
  // Every member is read even after a problem; then the reader's error is returned and the partly
  // filled record dropped.
  if (!reader.ok()) return make_error(*reader.error());
  return options;
}

Json notification_options_to_json(const NotificationOptions& options) {
  // Each attachment goes out as its id and the URL's href text.
  Json attachments = Json::array();
  for (const Attachment& attachment : options.attachments) {
    attachments.push_back({{"id", attachment.id}, {"url", attachment.url.href()}});
  }
  // nlohmann::json's default object type keeps keys sorted, so the output's key order is
  // alphabetical whatever order is listed here.
  return {
      {"id", options.id ? Json(*options.id) : Json(nullptr)},
      {"channelId", optional_text(options.channel_id)},
      {"title", optional_text(options.title)},
      {"body", optional_text(options.body)},
      {"schedule", options.schedule ? schedule_to_json(*options.schedule) : Json(nullptr)},
      {"largeBody", optional_text(options.large_body)},
      {"summary", optional_text(options.summary)},
      {"actionTypeId", optional_text(options.action_type_id)},
      {"group", optional_text(options.group)},
      {"groupSummary", options.group_summary},
      {"sound", optional_text(options.sound)},
      {"inboxLines", options.inbox_lines},
      {"icon", optional_text(options.icon)},
      {"largeIcon", optional_text(options.large_icon)},
      {"iconColor", optional_text(options.icon_color)},
      {"attachments", std::move(attachments)},
      {"extra", options.extra},
      {"ongoing", options.ongoing},
      {"autoCancel", options.auto_cancel},
      {"silent", options.silent},
      {"when", options.when ? Json(*options.when) : Json(nullptr)},
      {"usesChronometer", options.uses_chronometer},
      {"chronometerCountDown", options.chronometer_count_down},
  };
}

}  // namespace zentario::notifications
