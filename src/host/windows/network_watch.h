// The computer's network as the recovery rules need it: the system's word
// that it is usable or not, so a failed load is tried again at once when it
// comes back instead of at the next retry. The host's own watch asks the IP
// helper; tests hand in theirs.
#pragma once

#include <functional>
#include <memory>

namespace zentario::host::windows {

class NetworkWatch {
 public:
  virtual ~NetworkWatch() = default;
  // Call once. `changed` runs on a system thread whenever the system says
  // the network is usable (true) or not (false), and once at the start where
  // the system tells the state as it is, until the watch is destroyed; the
  // destructor waits for a call in progress, so nothing reaches `changed`
  // afterwards. A system that only says "may be usable" passes true each
  // time: the recovery rules act on a change only.
  virtual void start(std::function<void(bool available)> changed) = 0;
};

using NetworkWatchFactory = std::function<std::unique_ptr<NetworkWatch>()>;

}  // namespace zentario::host::windows
