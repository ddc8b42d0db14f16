// The setup step: creates the program's one window, "main", showing the
// hosted application. Called once by the application when its event loop is
// ready.
#pragma once

#include "base/expected.h"
#include "host/engine_host.h"

namespace zentario {

class Application;

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "ZENTARIO AI";
inline constexpr int kMainWindowWidth = 1280;  // inner size, logical pixels
inline constexpr int kMainWindowHeight = 820;
inline constexpr int kMainWindowMinWidth = 380;
inline constexpr int kMainWindowMinHeight = 560;

// The window's description, without the hooks (which need the running
// application): label, title, sizes, icon, address and page scripts.
host::WindowOptions main_window_options(const Application& app, const url::Url& address);

// Creates the main window and its web view and starts loading the
// application address. Returns the host's creation error unchanged. An
// application address that does not parse is fatal ("valid app url").
Expected<void> setup_main_window(Application& app);

}  // namespace zentario
