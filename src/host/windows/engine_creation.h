// Creating the engine's environment and a controller through Microsoft's
// loader. Both complete through callbacks on this thread; meanwhile the
// thread's window messages are pumped so the user-interface thread stays
// responsive.
#pragma once

#include <windows.h>

#include <string>

#include "base/expected.h"
#include "base/windows/com_ptr.h"
#include "host/windows/webview2_abi.h"

namespace zentario::host::windows {

using zentario::windows::ComPtr;

// "WebView2 error: " followed by the HRESULT and its system message.
std::string webview_error(HRESULT result);

// Pumps this thread's messages until `done` is true. False when the event
// loop was asked to quit meanwhile (the quit request is posted again).
bool pump_messages_until(const bool& done);

// The environment with the program's start options and `profile_folder` as
// the user data folder (a UTF-8 path; no browser folder: the loader finds the
// runtime).
Expected<ComPtr<webview2::ICoreWebView2Environment>> create_environment(
    const std::string& profile_folder);

Expected<ComPtr<webview2::ICoreWebView2Controller>> create_controller(
    webview2::ICoreWebView2Environment& environment, HWND parent);

}  // namespace zentario::host::windows
