// Named events between the page and the host. Page listeners are bridge
// channels; the host emits its own window events (drops, focus, size, ...)
// through the same hub. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"

namespace zentario::shell {

// Whom an event is for, or whom a listener listens as. An empty label with
// kind Any means everyone.
struct EventTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;
};

// Event names the hub accepts: letters, digits, '-', '/', ':' and '_'.
bool is_valid_event_name(std::string_view name);

Expected<EventTarget> parse_event_target(const bridge::Json& json);

class EventHub {
 public:
  // Also drops the listeners whose document is gone.
  std::uint32_t listen(std::string event, EventTarget target, bridge::Channel handler);
  bool unlisten(std::string_view event, std::uint32_t id);
  // Sends {event, id, payload} to every listener of `event`; listeners whose
  // document is gone (a reload, a navigation) get nothing and are dropped.
  void emit(std::string_view event, const bridge::Json& payload);
  void emit_to(const EventTarget& target, std::string_view event, const bridge::Json& payload);

 private:
  struct Listener {
    std::uint32_t id;
    std::string event;
    EventTarget target;
    bridge::Channel handler;
  };
  void deliver(std::string_view event, const bridge::Json& payload, const EventTarget* to);

  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint32_t next_id_ = 1;
};

}  // namespace zentario::shell
