// The Windows host with its network watch chosen by the caller: the program
// gets the system's (create_engine_host), tests a watch they drive.
#pragma once

#include <memory>

#include "base/expected.h"
#include "host/engine_host.h"
#include "host/windows/network_watch.h"

namespace zentario::host::windows {

// `network` makes the main window's watch; it may return null (no watch).
Expected<std::unique_ptr<EngineHost>> create_engine_host(EngineOptions options,
                                                         NetworkWatchFactory network);

}  // namespace zentario::host::windows
