#include "host/windows/runtime_check.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

namespace zentario::host {
namespace {

// The loader's export: the version of the runtime it would use, or a failure.
using GetAvailableVersionFn = HRESULT(WINAPI*)(const wchar_t* browser_folder, wchar_t** version);

}  // namespace

bool webview_runtime_installed() {
  HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (loader == nullptr) return false;
  auto get_version = reinterpret_cast<GetAvailableVersionFn>(reinterpret_cast<void*>(
      GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  if (get_version == nullptr) return false;
  wchar_t* version = nullptr;
  const HRESULT result = get_version(nullptr, &version);
  const bool installed = SUCCEEDED(result) && version != nullptr;
  CoTaskMemFree(version);
  // The loader stays loaded: the engine host creates the environment through it.
  return installed;
}

}  // namespace zentario::host
