// The system's network watch under Wine, whose iphlpapi lacks the
// connectivity hint: it starts on what the system has and stops cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include "host/windows/ip_helper_network_watch.h"

namespace {

using zentario::host::windows::IpHelperNetworkWatch;
using zentario::host::windows::NetworkSource;

bool system_has(const char* function) {
  HMODULE module = LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  const bool found = module != nullptr && GetProcAddress(module, function) != nullptr;
  if (module != nullptr) FreeLibrary(module);
  return found;
}

TEST(IpHelperNetworkWatchTest, StartsOnWhatTheSystemHasAndStopsCleanly) {
  const bool hints = system_has("NotifyNetworkConnectivityHintChange");
  const bool interfaces = system_has("NotifyIpInterfaceChange");
  for (const bool use_hints : {true, false}) {
    SCOPED_TRACE(use_hints);
    {
      IpHelperNetworkWatch watch(use_hints);
      watch.start([](bool) {});
      if (use_hints && hints) {
        EXPECT_EQ(watch.source(), NetworkSource::ConnectivityHint);
      } else {
        // Without the hint the interface changes are watched, where the
        // system registers them.
        EXPECT_NE(watch.source(), NetworkSource::ConnectivityHint);
        if (!interfaces) {
          EXPECT_EQ(watch.source(), NetworkSource::None);
        }
      }
    }  // the registration is cancelled here
  }
}

TEST(IpHelperNetworkWatchTest, AWatchNeverStartedStopsCleanly) {
  IpHelperNetworkWatch watch;
  EXPECT_EQ(watch.source(), NetworkSource::None);
}

}  // namespace
