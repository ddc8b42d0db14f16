/*
 * Delivers host-to-page channel messages as scripts run in the web view. A small message goes
 * inline in the callback script, while a larger one is parked in a ChannelStore under a random
 * data id, and the script then runs the fetch command with that id in a header. A Channel::Target
 * numbers each channel's messages and stops delivery once its view dies or shows another document.
 */
#include "bridge/channel.h"

#include <string>
#include <utility>

#include "base/log.h"
#include "bridge/page_callback.h"
#include "bridge/protocol.h"

namespace zentario::bridge {
namespace {

// Data ids stay below 2^53 so the page could hold them as numbers too.
constexpr std::uint64_t kDataIdMask = (std::uint64_t{1} << 53) - 1;

// Example: value "42" with index 3 gives "{ message: 42, index: 3 }"; value is inserted as
// JavaScript source, not quoted.
std::string message_object(std::string_view value, std::uint32_t index) {
  return "{ message: " + std::string(value) + ", index: " + std::to_string(index) + " }";
}

// The fetched value m reaches the channel callback with the index chosen at send time, so the page
// can order messages by index; a failed fetch only reaches the console.
std::string fetch_script(std::uint32_t channel_id, std::uint32_t index, std::uint64_t data_id) {
  const std::string bridge(protocol::kBridgeGlobal);
  return bridge + ".invoke(\"" + std::string(protocol::kChannelFetchCommand) +
         "\", {}, { headers: { \"" + std::string(protocol::kChannelIdHeader) + "\": \"" +
         std::to_string(data_id) + "\" } }).then(function (m) { " +
         run_callback_script(channel_id, message_object("m", index)) +
         " }, function (e) { console.error(e); });";
}

// Raw messages are measured in bytes and JSON ones by text length, each kept strictly below its
// own limit.
bool fits_in_one_script(const Answer& message, std::size_t json_size) {
  if (message.kind == Answer::Kind::Raw) return message.bytes.size() < protocol::kDirectRawLimit;
  return json_size < protocol::kDirectJsonLimit;
}

}  // namespace

ChannelStore::ChannelStore(ParkingLimits limits, std::function<Clock::time_point()> now)
    : limits_(limits), now_(std::move(now)), random_(std::random_device{}()) {}

void ChannelStore::erase(std::map<std::uint64_t, Parked>::iterator at) {
  total_bytes_ -= at->second.bytes;
  parked_.erase(at);
}

void ChannelStore::drop_expired() {
  const auto now = now_();
  for (auto it = parked_.begin(); it != parked_.end();) {
    // Taken before erase, which invalidates it.
    const auto next = std::next(it);
    // A message exactly max_age old counts as expired.
    if (now - it->second.parked_at >= limits_.max_age) erase(it);
    it = next;
  }
}

std::optional<std::uint64_t> ChannelStore::park(Answer message, std::size_t bytes,
                                                const host::WebView* view,
                                                std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  drop_expired();
  // A message larger than the whole budget is refused without evicting anything.
  if (bytes > limits_.total_bytes) return std::nullopt;
  // The oldest go first when the new message does not fit.
  while (total_bytes_ + bytes > limits_.total_bytes && !parked_.empty()) {
    // The map is ordered by random id, not by time, so the oldest is found by a full scan on each
    // round.
    auto oldest = parked_.begin();
    for (auto it = parked_.begin(); it != parked_.end(); ++it) {
      if (it->second.parked_at < oldest->second.parked_at) oldest = it;
    }
    erase(oldest);
  }
  std::uint64_t id = 0;
  // Redraws until the id is nonzero and unused; the mask keeps it within 53 bits.
  do {
    id = random_() & kDataIdMask;
  } while (id == 0 || parked_.count(id) != 0);
  parked_.emplace(id, Parked{std::move(message), bytes, view, generation, now_()});
  total_bytes_ += bytes;
  return id;
}

std::optional<Answer> ChannelStore::take(std::uint64_t data_id, const host::WebView* view) {
  std::lock_guard lock(mutex_);
  drop_expired();
  const auto found = parked_.find(data_id);
  if (found == parked_.end()) return std::nullopt;
  // Matching is skipped when either side has no view; a message asked for by another view stays
  // parked.
  if (view != nullptr && found->second.view != nullptr && found->second.view != view) {
    return std::nullopt;
  }
  Answer message = std::move(found->second.message);
  erase(found);
  return message;
}

void ChannelStore::forget(const host::WebView& view) {
  std::lock_guard lock(mutex_);
  for (auto it = parked_.begin(); it != parked_.end();) {
    const auto next = std::next(it);
    if (it->second.view == &view) erase(it);
    it = next;
  }
}

std::size_t ChannelStore::size() const {
  std::lock_guard lock(mutex_);
  return parked_.size();
}

bool Channel::Target::current() const {
  if (!view || !view->alive()) return false;
  // Without a generation table only liveness counts; otherwise generation must equal the view's
  // count, which is 0 for a view never advanced.
  return !documents || documents->current(*view) == generation;
}

std::uint32_t Channel::Target::take_index(std::uint32_t channel_id) {
  std::lock_guard lock(mutex);
  // Post-increment: a channel's first message gets 0, the next 1; operator[] starts an unseen
  // channel at 0.
  return next_index[channel_id]++;
}

std::uint32_t Channel::Target::peek_index(std::uint32_t channel_id) {
  std::lock_guard lock(mutex);
  return next_index[channel_id];
}

std::shared_ptr<Channel::Target> make_channel_target(
    std::shared_ptr<host::WebView> view, std::shared_ptr<ChannelStore> store,
    std::shared_ptr<DocumentGenerations> documents) {
  auto target = std::make_shared<Channel::Target>();
  if (documents && view) target->generation = documents->current(*view);
  target->view = std::move(view);
  target->store = std::move(store);
  target->documents = std::move(documents);
  return target;
}

std::optional<std::string> channel_message_script(std::uint32_t channel_id, std::uint32_t index,
                                                  const Answer& message, ChannelStore& store,
                                                  const host::WebView* view,
                                                  std::uint64_t generation) {
  std::string json;
  if (message.kind != Answer::Kind::Raw) json = to_json_text(message.value);
  if (fits_in_one_script(message, json.size())) {
    const std::string value =
        message.kind == Answer::Kind::Raw ? array_buffer_expression(message.bytes) : json;
    return run_callback_script(channel_id, message_object(value, index));
  }
  // The parked size is what the page will receive: raw bytes or the JSON text length.
  const std::size_t bytes = message.kind == Answer::Kind::Raw ? message.bytes.size() : json.size();
  const auto data_id = store.park(message, bytes, view, generation);
  if (!data_id) return std::nullopt;
  return fetch_script(channel_id, index, *data_id);
}

namespace {

bool send_answer(const std::shared_ptr<Channel::Target>& target, std::uint32_t id,
                 const Answer& answer) {
  // False means the page is gone; an oversized message that is dropped still returns true and has
  // used up its index.
  if (!target || !target->current()) return false;
  auto script = channel_message_script(id, target->take_index(id), answer, *target->store,
                                       target->view.get(), target->generation);
  if (!script) {
    log_line("dropped a channel message too large to keep for the page");
    return true;  // the page is still there
  }
  target->view->run_script(std::move(*script));
  return true;
}

}  // namespace

bool Channel::current() const { return target_ && target_->current(); }

bool Channel::send(const Json& message) const {
  return send_answer(target_, id_, Answer{Answer::Kind::Value, message, {}});
}

bool Channel::send_raw(std::string bytes) const {
  return send_answer(target_, id_, Answer{Answer::Kind::Raw, nullptr, std::move(bytes)});
}

void Channel::close() const {
  if (!current()) return;
  // The end marker carries the next unused index: after messages 0, 1 and 2 it is 3, so the page
  // can tell how many came before it.
  const std::string end = "{ end: true, index: " + std::to_string(target_->peek_index(id_)) + " }";
  target_->view->run_script(run_callback_script(id_, end));
}

}  // namespace zentario::bridge
