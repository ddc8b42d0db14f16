/*
 * Implements ListenerList with one mutex taken by each method, so registrations from the page and
 * deliveries from a toast's outcome handler never interleave. Entries of gone documents are swept
 * only when a listener is added; has skips them, while deliver still calls send on them. Remove
 * matches on both event name and channel id, so it also drops duplicates of that pair.
 */
#include "notifications/listener_list.h"

#include <algorithm>
#include <utility>

namespace zentario::notifications {

void ListenerList::add(std::string event, bridge::Channel channel) {
  std::lock_guard lock(mutex_);
  // Listeners of documents that are gone end here; sends to them do nothing.
  std::erase_if(entries_, [](const Entry& entry) { return !entry.channel.current(); });
  entries_.push_back(Entry{std::move(event), std::move(channel)});
}

void ListenerList::remove(std::string_view event, std::uint32_t channel_id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) {
    return entry.event == event && entry.channel.id() == channel_id;
  });
}

bool ListenerList::has(std::string_view event) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.event == event && entry.channel.current();
  });
}

void ListenerList::deliver(std::string_view event, const bridge::Json& message) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_) {
    // Sends run under the lock, so an add or remove made during delivery waits until every send
    // has returned.
    if (entry.event == event) entry.channel.send(message);
  }
}

}  // namespace zentario::notifications
