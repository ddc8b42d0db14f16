#include "bridge/channel.h"

#include <string>
#include <utility>

#include "bridge/page_callback.h"
#include "bridge/protocol.h"

namespace zentario::bridge {
namespace {

// Data ids stay below 2^53 so the page could hold them as numbers too.
constexpr std::uint64_t kDataIdMask = (std::uint64_t{1} << 53) - 1;

std::string message_object(std::string_view value, std::uint32_t index) {
  return "{ message: " + std::string(value) + ", index: " + std::to_string(index) + " }";
}

std::string fetch_script(std::uint32_t channel_id, std::uint32_t index, std::uint64_t data_id) {
  const std::string bridge(protocol::kBridgeGlobal);
  return bridge + ".invoke(\"" + std::string(protocol::kChannelFetchCommand) +
         "\", {}, { headers: { \"" + std::string(protocol::kChannelIdHeader) + "\": \"" +
         std::to_string(data_id) + "\" } }).then(function (m) { " +
         run_callback_script(channel_id, message_object("m", index)) +
         " }, function (e) { console.error(e); });";
}

bool fits_in_one_script(const Answer& message, std::size_t json_size) {
  if (message.kind == Answer::Kind::Raw) return message.bytes.size() < protocol::kDirectRawLimit;
  return json_size < protocol::kDirectJsonLimit;
}

}  // namespace

ChannelStore::ChannelStore() : random_(std::random_device{}()) {}

std::uint64_t ChannelStore::park(Answer message) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = 0;
  do {
    id = random_() & kDataIdMask;
  } while (id == 0 || parked_.count(id) != 0);
  parked_.emplace(id, std::move(message));
  return id;
}

std::optional<Answer> ChannelStore::take(std::uint64_t data_id) {
  std::lock_guard lock(mutex_);
  const auto found = parked_.find(data_id);
  if (found == parked_.end()) return std::nullopt;
  Answer message = std::move(found->second);
  parked_.erase(found);
  return message;
}

std::size_t ChannelStore::size() const {
  std::lock_guard lock(mutex_);
  return parked_.size();
}

std::uint32_t Channel::Target::take_index(std::uint32_t channel_id) {
  std::lock_guard lock(mutex);
  return next_index[channel_id]++;
}

std::uint32_t Channel::Target::peek_index(std::uint32_t channel_id) {
  std::lock_guard lock(mutex);
  return next_index[channel_id];
}

std::shared_ptr<Channel::Target> make_channel_target(std::shared_ptr<host::WebView> view,
                                                     std::shared_ptr<ChannelStore> store) {
  auto target = std::make_shared<Channel::Target>();
  target->view = std::move(view);
  target->store = std::move(store);
  return target;
}

std::string channel_message_script(std::uint32_t channel_id, std::uint32_t index,
                                   const Answer& message, ChannelStore& store) {
  std::string json;
  if (message.kind != Answer::Kind::Raw) json = to_json_text(message.value);
  if (fits_in_one_script(message, json.size())) {
    const std::string value =
        message.kind == Answer::Kind::Raw ? array_buffer_expression(message.bytes) : json;
    return run_callback_script(channel_id, message_object(value, index));
  }
  return fetch_script(channel_id, index, store.park(message));
}

bool Channel::send(const Json& message) const {
  if (!target_ || !target_->view || !target_->view->alive()) return false;
  const Answer answer{Answer::Kind::Value, message, {}};
  target_->view->run_script(
      channel_message_script(id_, target_->take_index(id_), answer, *target_->store));
  return true;
}

bool Channel::send_raw(std::string bytes) const {
  if (!target_ || !target_->view || !target_->view->alive()) return false;
  const Answer answer{Answer::Kind::Raw, nullptr, std::move(bytes)};
  target_->view->run_script(
      channel_message_script(id_, target_->take_index(id_), answer, *target_->store));
  return true;
}

void Channel::close() const {
  if (!target_ || !target_->view || !target_->view->alive()) return;
  const std::string end = "{ end: true, index: " + std::to_string(target_->peek_index(id_)) + " }";
  target_->view->run_script(run_callback_script(id_, end));
}

}  // namespace zentario::bridge
