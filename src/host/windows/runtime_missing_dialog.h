// The one message the user sees when the WebView2 runtime is missing: a task
// dialog linking to Microsoft's download page. Returns once it is dismissed.
#pragma once

#include <string_view>

namespace zentario::host {

// Microsoft's WebView2 download page, the dialog's link target and text.
inline constexpr std::wstring_view kWebViewDownloadPage =
    L"https://developer.microsoft.com/microsoft-edge/webview2/";

void show_runtime_missing_dialog();

}  // namespace zentario::host
