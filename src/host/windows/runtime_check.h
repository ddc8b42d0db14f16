// Whether the WebView2 runtime is installed, asked once through Microsoft's
// loader (WebView2Loader.dll beside the program), loaded at run time so that
// the program starts, and can say what is missing, without it.
#pragma once

namespace zentario::host {

// True when the loader is there and reports an available runtime version
// (no browser folder given). Any failure means no runtime.
bool webview_runtime_installed();

}  // namespace zentario::host
