/*
 * Loads combase.dll from the system folder and resolves the seven Windows Runtime functions the
 * toast code calls. They come back together in a Functions value, or as an error that names the
 * first one not found. On success the module handle stays open; on failure it is freed.
 */
#include "notifications/windows/combase_functions.h"

#include <string>

#include "base/windows/system_error.h"

namespace zentario::notifications::windows {
namespace {

template <typename Function>
bool look_up(HMODULE module, const char* name, Function*& function, std::string& missing) {
  // GetProcAddress returns a generic procedure pointer; casting through void* gives it the exact
  // signature of the target variable.
  function = reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  // Only the first missing name is kept while the lookups go on, so the error names the earliest
  // miss in call order.
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

}  // namespace

Expected<Functions> combase_functions() {
  // LOAD_LIBRARY_SEARCH_SYSTEM32 limits the search to the system folder, so a copy of the DLL
  // beside the executable is not picked up.
  HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (combase == nullptr) {
    return make_error("combase.dll: " + zentario::windows::os_error_text(GetLastError()));
  }
  HRESULT(WINAPI * initialize)(INT32) = nullptr;
  void(WINAPI * uninitialize)() = nullptr;
  HRESULT(WINAPI * get_activation_factory)(HSTRING, REFIID, void**) = nullptr;
  HRESULT(WINAPI * activate_instance)(HSTRING, IInspectable**) = nullptr;
  HRESULT(WINAPI * create_string)(LPCWSTR, UINT32, HSTRING*) = nullptr;
  HRESULT(WINAPI * delete_string)(HSTRING) = nullptr;
  PCWSTR(WINAPI * string_buffer)(HSTRING, UINT32*) = nullptr;
  std::string missing;
  look_up(combase, "RoInitialize", initialize, missing);
  look_up(combase, "RoUninitialize", uninitialize, missing);
  look_up(combase, "RoGetActivationFactory", get_activation_factory, missing);
  look_up(combase, "RoActivateInstance", activate_instance, missing);
  look_up(combase, "WindowsCreateString", create_string, missing);
  look_up(combase, "WindowsDeleteString", delete_string, missing);
  look_up(combase, "WindowsGetStringRawBuffer", string_buffer, missing);
  // All seven are required, and any miss fails the whole lookup.
  if (!missing.empty()) {
    FreeLibrary(combase);
    return make_error("combase.dll has no " + missing);
  }
  Functions functions;
  functions.initialize = initialize;
  functions.uninitialize = uninitialize;
  functions.get_activation_factory = get_activation_factory;
  functions.activate_instance = activate_instance;
  functions.create_string = create_string;
  functions.delete_string = delete_string;
  functions.string_buffer = string_buffer;
  return functions;
}

}  // namespace zentario::notifications::windows
