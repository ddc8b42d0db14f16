// The computer's network as the recovery rules need it: a notice when it may
// have come back, so a failed load is tried again at once instead of at the
// next retry. The host's own watch asks the IP helper; tests hand in theirs.
#pragma once

#include <functional>
#include <memory>

namespace zentario::host::windows {

class NetworkWatch {
 public:
  virtual ~NetworkWatch() = default;
  // Call once. `back` runs on a system thread whenever the network may be
  // usable again, until the watch is destroyed; the destructor waits for a
  // call in progress, so nothing reaches `back` afterwards.
  virtual void start(std::function<void()> back) = 0;
};

using NetworkWatchFactory = std::function<std::unique_ptr<NetworkWatch>()>;

}  // namespace zentario::host::windows
