/*
 * Serves the channel fetch command: it reads a decimal data id from the channel id header and
 * hands the page the message parked under it for this view, as raw bytes or JSON, removing it from
 * the store.
 */
#include "bridge/channel_module.h"

#include <charconv>
#include <string>

#include "bridge/command_table.h"
#include "bridge/headers.h"
#include "bridge/protocol.h"

namespace zentario::bridge {

std::string_view ChannelModule::name() const { return protocol::kChannelModule; }

Commands ChannelModule::commands() {
  static const CommandTable<ChannelModule> table = {{"fetch", &ChannelModule::fetch}};
  return bind_commands(table, *this);
}

void ChannelModule::fetch(const Invocation& call) {
  const std::string header(protocol::kChannelIdHeader);
  const auto value = find_header(call.headers, header);
  if (!value) {
    call.answer.reject("missing " + header + " header");
    return;
  }
  std::uint64_t data_id = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), data_id);
  // from_chars must consume the whole value and takes no sign or space: "12" passes, while "+12",
  // " 12" and "12a" are rejected.
  if (error != std::errc() || end != value->data() + value->size() || value->empty()) {
    call.answer.reject(header + " header value must be a numeric string");
    return;
  }
  // Only the view the message was parked for may fetch it.
  auto message = store_->take(data_id, call.webview.get());
  if (!message) {
    call.answer.reject("no channel data under id " + std::to_string(data_id));
  } else if (message->kind == Answer::Kind::Raw) {
    call.answer.resolve_raw(std::move(message->bytes));
  } else {
    call.answer.resolve(std::move(message->value));
  }
}

}  // namespace zentario::bridge
