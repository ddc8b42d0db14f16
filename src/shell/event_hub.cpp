/*
 * Keeps a mutex-guarded list of page listeners, each with an event name, an EventTarget and a
 * bridge channel, and ids taken from a counter starting at 1. emit and emit_to both go through
 * deliver, which copies the matching listeners under the lock, sends to them outside it, and then
 * removes those whose send failed. listen also prunes listeners whose channel is no longer
 * current.
 */
#include "shell/event_hub.h"

#include <algorithm>
#include <utility>

namespace zentario::shell {
namespace {

// Any on either side matches everything. AnyLabel matches on label alone, whatever the listener's
// kind, and App matches only App listeners. The other kinds compare labels only, so {Window,
// "main"} also reaches a Webview listener labelled "main".
bool target_matches(const EventTarget& to, const EventTarget& listener) {
  if (to.kind == EventTarget::Kind::Any || listener.kind == EventTarget::Kind::Any) return true;
  if (to.kind == EventTarget::Kind::AnyLabel) return to.label == listener.label;
  if (to.kind == EventTarget::Kind::App) return listener.kind == EventTarget::Kind::App;
  return to.label == listener.label;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Expected<EventTarget> parse_event_target(const bridge::Json& json) {
  EventTarget target;
  // Null gives the default target: kind Any with an empty label.
  if (json.is_null()) return target;
  if (json.is_string()) {
    target.kind = EventTarget::Kind::AnyLabel;
    target.label = json.get<std::string>();
    return target;
  }
  if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string()) {
    return make_error("expected a target label or {kind, label}");
  }
  const std::string kind = json["kind"].get<std::string>();
  static const std::pair<const char*, EventTarget::Kind> kinds[] = {
      {"Any", EventTarget::Kind::Any},         {"AnyLabel", EventTarget::Kind::AnyLabel},
      {"App", EventTarget::Kind::App},         {"Window", EventTarget::Kind::Window},
      {"Webview", EventTarget::Kind::Webview}, {"WebviewWindow", EventTarget::Kind::WebviewWindow},
  };
  const auto found = std::find_if(std::begin(kinds), std::end(kinds),
                                  [&](const auto& entry) { return kind == entry.first; });
  if (found == std::end(kinds)) return make_error("unknown target kind `" + kind + "`");
  target.kind = found->second;
  // A missing label leaves the label empty.
  if (json.contains("label")) {
    if (!json["label"].is_string()) return make_error("the target's label must be a string");
    target.label = json["label"].get<std::string>();
  }
  return target;
}

std::uint32_t EventHub::listen(std::string event, EventTarget target, bridge::Channel handler) {
  std::lock_guard lock(mutex_);
  // Listeners of documents that are gone end here too, not only at the next
  // emit of their event.
  std::erase_if(listeners_, [](const Listener& l) { return !l.handler.current(); });
  const std::uint32_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), std::move(target), std::move(handler)});
  return id;
}

bool EventHub::unlisten(std::string_view event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  const auto before = listeners_.size();
  // Both the id and the event must match, so an id given with another event name removes nothing
  // and gives false.
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == id && l.event == event; });
  return listeners_.size() != before;
}

void EventHub::emit(std::string_view event, const bridge::Json& payload) {
  deliver(event, payload, nullptr);
}

void EventHub::emit_to(const EventTarget& target, std::string_view event,
                       const bridge::Json& payload) {
  deliver(event, payload, &target);
}

void EventHub::deliver(std::string_view event, const bridge::Json& payload, const EventTarget* to) {
  // Channels are sent to outside the lock: a listener's page may answer by
  // calling back into the hub.
  std::vector<Listener> matching;
  {
    std::lock_guard lock(mutex_);
    for (const Listener& l : listeners_) {
      // With no target, as from emit, every listener of the event matches whatever its own target
      // is.
      if (l.event == event && (to == nullptr || target_matches(*to, l.target)))
        matching.push_back(l);
    }
  }
  std::vector<std::uint32_t> gone;
  for (const Listener& l : matching) {
    // Each message carries the receiving listener's own id alongside the shared payload.
    const bridge::Json message = {{"event", l.event}, {"id", l.id}, {"payload", payload}};
    if (!l.handler.send(message)) gone.push_back(l.id);
  }
  // Removal goes by id because listeners_ may have changed while the lock was released; a listener
  // that unlisten already removed is simply not found.
  if (!gone.empty()) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const Listener& l) {
      return std::find(gone.begin(), gone.end(), l.id) != gone.end();
    });
  }
}

}  // namespace zentario::shell
