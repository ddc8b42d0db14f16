// The page's custom schemes on Windows: served at http://<scheme>.localhost/,
// taken out of the network by the engine's resource filter and answered by
// the host, later and from any thread, with a response the environment makes.
#pragma once

#include <string>

#include "host/web_view.h"
#include "host/windows/webview2_abi.h"

namespace zentario::host::windows {

class WindowsWebView;

// The command bridge's scheme and the internal one (which serves nothing).
inline constexpr const wchar_t* kSchemeFilters[] = {L"http://ipc.localhost/*",
                                                    L"http://zentario.localhost/*"};
inline constexpr char kIpcPrefix[] = "http://ipc.localhost/";
inline constexpr char kInternalPrefix[] = "http://zentario.localhost/";

// UI thread: one filtered request. Requests to the ipc scheme go to the
// view's ipc_scheme hook under a deferral (413 at once for a body over
// kMaxRequestBodyBytes, 500 when handing over throws); others are answered
// 404 at once.
void answer_resource_request(WindowsWebView& view,
                             webview2::ICoreWebView2WebResourceRequestedEventArgs& args);

// The raw header block the engine takes: "Name: value" lines joined by CR LF.
std::wstring response_header_block(const Headers& headers);

// The standard reason phrase of an HTTP status ("" when it has none here).
const wchar_t* reason_phrase(int status);

}  // namespace zentario::host::windows
