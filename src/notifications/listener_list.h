// The listener list: (event name, bridge channel) entries in registration
// order, under a lock of its own.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"

namespace zentario::notifications {

class ListenerList {
 public:
  // Adds the entry and drops those whose document is gone.
  void add(std::string event, bridge::Channel channel);
  // Removes every entry with this event name and channel id.
  void remove(std::string_view event, std::uint32_t channel_id);
  // Whether a listener of the current document listens to event.
  bool has(std::string_view event) const;
  // Sends the message to every entry of the event, in list order, holding the
  // lock; a failed send is ignored and the entry stays.
  void deliver(std::string_view event, const bridge::Json& message) const;

 private:
  struct Entry {
    std::string event;
    bridge::Channel channel;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace zentario::notifications
