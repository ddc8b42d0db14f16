// The system's network watch (iphlpapi.dll, looked up at run time so the
// program starts wherever a function is missing): the aggregate connectivity
// hint where the system has it (Windows 10 2004 and later), any IP interface
// change on older systems, nothing where neither is there (the retry timer
// alone then).
#pragma once

#include <windows.h>

#include <functional>

#include "host/windows/network_watch.h"

namespace zentario::host::windows {

// What the watch listens to once started.
enum class NetworkSource { ConnectivityHint, InterfaceChange, None };

class IpHelperNetworkWatch final : public NetworkWatch {
 public:
  // `connectivity_hints` false skips the newer source, as on older systems.
  explicit IpHelperNetworkWatch(bool connectivity_hints = true);
  ~IpHelperNetworkWatch() override;
  IpHelperNetworkWatch(const IpHelperNetworkWatch&) = delete;
  IpHelperNetworkWatch& operator=(const IpHelperNetworkWatch&) = delete;

  void start(std::function<void(bool available)> changed) override;
  NetworkSource source() const { return source_; }

 private:
  bool connectivity_hints_;
  HMODULE module_ = nullptr;
  HANDLE registration_ = nullptr;
  NetworkSource source_ = NetworkSource::None;
  // The callbacks' context: its address stays put, as the object cannot move.
  std::function<void(bool available)> changed_;
};

}  // namespace zentario::host::windows
