// The page's custom schemes: "ipc" (the command bridge's transport) and
// "zentario" (built-in content, of which this program has none).
#pragma once

#include <webkit2/webkit2.h>

namespace zentario::host::linux {

inline constexpr char kIpcScheme[] = "ipc";
inline constexpr char kInternalScheme[] = "zentario";

// Registers both schemes on the context, as secure and CORS-enabled so that
// https pages may fetch them. Requests of the "ipc" scheme go to the hooks of
// the web view that made them.
void register_page_schemes(WebKitWebContext* context);

}  // namespace zentario::host::linux
