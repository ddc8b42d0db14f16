// The engine's start options, as the COM object the loader reads them from
// when the environment is created.
#pragma once

#include "base/windows/com_ptr.h"
#include "host/windows/webview2_abi.h"

namespace zentario::host::windows {

using zentario::windows::ComPtr;

// Additional browser arguments: the fixed features switched off, then media
// autoplay without a user gesture (on for every web view).
inline constexpr wchar_t kBrowserArguments[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
    L"--autoplay-policy=no-user-gesture-required";
inline constexpr wchar_t kTargetCompatibleBrowserVersion[] = L"145.0.3800.47";

// An options object answering all eight options interfaces, holding the
// program's start options and the user's default user-interface language.
ComPtr<webview2::ICoreWebView2EnvironmentOptions> make_start_options();

}  // namespace zentario::host::windows
