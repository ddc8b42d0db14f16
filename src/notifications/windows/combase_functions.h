// The Windows Runtime's entry points as the system provides them.
#pragma once

#include "base/expected.h"
#include "notifications/windows/winrt_abi.h"

namespace zentario::notifications::windows {

// Looks the functions up in combase.dll from the system folder, which stays
// loaded for the life of the process. Fails on systems without the Windows
// Runtime (before Windows 8).
Expected<Functions> combase_functions();

}  // namespace zentario::notifications::windows
