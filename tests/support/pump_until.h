// Runs this thread's event loop (the GLib default main context; on Windows
// the thread's messages) until `done` holds. False when it never did within
// `limit`, which only guards against a hang: nothing here measures time.
#pragma once

#include <chrono>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zentario::testing {

bool pump_until(const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(60));

#ifdef _WIN32
// `translate` sees each message first, as the host's loop's accelerators do;
// true when it took the message.
bool pump_until(const std::function<bool()>& done, const std::function<bool(MSG&)>& translate,
                std::chrono::seconds limit = std::chrono::seconds(60));
#endif

}  // namespace zentario::testing
