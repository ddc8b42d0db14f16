#include "host/windows/ip_helper_network_watch.h"
#include "base/failure.h"
#include "base/log.h"

#include <cstdio>
#include <utility>

namespace zentario::host::windows {
namespace {

// iphlpapi's declarations, written from its public documentation; the
// toolchain's headers lack the connectivity hint.

// NL_NETWORK_CONNECTIVITY_LEVEL_HINT
enum ConnectivityLevel : int {
  kLevelUnknown = 0,
  kLevelNone = 1,
  kLevelLocalAccess = 2,
  kLevelInternetAccess = 3,
  kLevelConstrainedInternetAccess = 4,
  kLevelHidden = 5,
};

// NL_NETWORK_CONNECTIVITY_HINT, passed by value to the callback.
struct ConnectivityHint {
  int level;  // ConnectivityLevel
  int cost;   // NL_NETWORK_CONNECTIVITY_COST_HINT
  BOOLEAN approaching_data_limit;
  BOOLEAN over_data_limit;
  BOOLEAN roaming;
};

// MIB_NOTIFICATION_TYPE
enum InterfaceChange : int {
  kParameterChanged = 0,
  kAdded = 1,
  kDeleted = 2,
  kInitial = 3,
};

using HintCallback = void(WINAPI*)(void* context, ConnectivityHint hint);
using NotifyHintChange = DWORD(WINAPI*)(HintCallback callback, void* context,
                                        BOOLEAN initial_notification, HANDLE* handle);
// The row (MIB_IPINTERFACE_ROW) is not read.
using InterfaceCallback = void(WINAPI*)(void* context, void* row, int change);
using NotifyInterfaceChange = DWORD(WINAPI*)(USHORT family, InterfaceCallback callback,
                                             void* context, BOOLEAN initial_notification,
                                             HANDLE* handle);
using CancelNotify = DWORD(WINAPI*)(HANDLE handle);

constexpr USHORT kAnyFamily = 0;  // AF_UNSPEC

template <typename Function>
Function find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Local access counts: the application's server may sit on the local
// network. A level the system cannot tell (unknown, hidden) says nothing.
void WINAPI hint_changed(void* context, ConnectivityHint hint) {
  bool available = false;
  switch (hint.level) {
    case kLevelNone:
      available = false;
      break;
    case kLevelLocalAccess:
    case kLevelInternetAccess:
    case kLevelConstrainedInternetAccess:
      available = true;
      break;
    default:
      return;
  }
  (*static_cast<std::function<void(bool)>*>(context))(available);
}

// An interface that comes or changes state may bring the network back; one
// that goes cannot tell whether others are still up, so it says nothing.
void WINAPI interface_changed(void* context, void* /*row*/, int change) {
  if (change != kParameterChanged && change != kAdded) return;
  (*static_cast<std::function<void(bool)>*>(context))(true);
}

}  // namespace

IpHelperNetworkWatch::IpHelperNetworkWatch(bool connectivity_hints)
    : connectivity_hints_(connectivity_hints) {}

IpHelperNetworkWatch::~IpHelperNetworkWatch() {
  // Waits for a callback in progress; the callbacks only post, so they never
  // wait for this thread.
  if (registration_ != nullptr) {
    if (auto cancel = find<CancelNotify>(module_, "CancelMibChangeNotify2")) cancel(registration_);
  }
  if (module_ != nullptr) FreeLibrary(module_);
}

void IpHelperNetworkWatch::start(std::function<void(bool available)> changed) {
  if (module_ != nullptr) return;
  changed_ = std::move(changed);
  module_ = LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module_ == nullptr) return;
  // Without a way to cancel, a registration could outlive the watch.
  if (find<CancelNotify>(module_, "CancelMibChangeNotify2") == nullptr) return;
  if (auto notify = find<NotifyHintChange>(module_, "NotifyNetworkConnectivityHintChange");
      notify != nullptr && connectivity_hints_) {
    // The first call tells the network as it is now, which acts on nothing:
    // a later change to available is then known as one.
    if (notify(guarded<hint_changed>, &changed_, TRUE, &registration_) == NO_ERROR) {
      source_ = NetworkSource::ConnectivityHint;
      return;
    }
    registration_ = nullptr;
  }
  if (auto notify = find<NotifyInterfaceChange>(module_, "NotifyIpInterfaceChange")) {
    if (notify(kAnyFamily, guarded<interface_changed>, &changed_, FALSE, &registration_) ==
        NO_ERROR) {
      source_ = NetworkSource::InterfaceChange;
      return;
    }
    registration_ = nullptr;
  }
  log_line("the network is not watched; failed loads are retried on a timer");
}

}  // namespace zentario::host::windows
