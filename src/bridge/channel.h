// Host-to-page message streams (bridge channels) and the messages parked for
// the page to fetch when they are too large for one script.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "bridge/answer.h"
#include "bridge/module.h"
#include "host/web_view.h"

namespace zentario::bridge {

// Parked channel messages by data id, until the page fetches them. Shared by
// every channel of the bridge; thread-safe.
class ChannelStore {
 public:
  ChannelStore();
  // Keeps a JSON or raw message; returns its data id (unguessable, so one
  // frame cannot fetch what was parked for another).
  std::uint64_t park(Answer message);
  // Removes and returns the message, or nullopt for an unknown id.
  std::optional<Answer> take(std::uint64_t data_id);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::map<std::uint64_t, Answer> parked_;
};

struct Channel::Target {
  std::shared_ptr<host::WebView> view;
  std::shared_ptr<ChannelStore> store;

  std::mutex mutex;
  std::map<std::uint32_t, std::uint32_t> next_index;  // by channel id

  std::uint32_t take_index(std::uint32_t channel_id);
  std::uint32_t peek_index(std::uint32_t channel_id);
};

std::shared_ptr<Channel::Target> make_channel_target(std::shared_ptr<host::WebView> view,
                                                     std::shared_ptr<ChannelStore> store);

// The script that delivers one message to the page, parking it in store when
// it is too large for one script.
std::string channel_message_script(std::uint32_t channel_id, std::uint32_t index,
                                   const Answer& message, ChannelStore& store);

}  // namespace zentario::bridge
