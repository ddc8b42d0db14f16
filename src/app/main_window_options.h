// The program's one window, "main", showing the hosted application: its
// fixed description, which the application hands to the engine host.
#pragma once

#include "bridge/bridge.h"
#include "config/fixed_config.h"
#include "host/engine_host.h"

namespace zentario {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "ZENTARIO AI";
inline constexpr int kMainWindowWidth = 1280;  // inner size, logical pixels
inline constexpr int kMainWindowHeight = 820;
inline constexpr int kMainWindowMinWidth = 380;
inline constexpr int kMainWindowMinHeight = 560;

// The window's description, without the hooks (which need the running
// application): label, title, sizes, icon, the application address and the
// page scripts.
host::WindowOptions main_window_options(const config::FixedConfig& config,
                                        const bridge::Bridge& bridge);

}  // namespace zentario
