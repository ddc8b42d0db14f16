/*
 * Creates the WebView2 environment and its controller: each asynchronous call is started with a
 * completion handler, then this thread's messages are pumped until the handler has run. Each
 * handler writes into a Completion record it shares with the waiting function, so a callback that
 * arrives after the wait gave up still writes to live memory. finish turns that record into the
 * result. create_controller needs an environment from create_environment.
 */
#include "host/windows/engine_creation.h"

#include <memory>
#include <utility>

#include "base/windows/com_object.h"
#include "base/windows/system_error.h"
#include "host/windows/start_options.h"

namespace zentario::host::windows {
namespace {

using namespace webview2;

// What a completion callback delivered; shared with the callback, which may
// outlive the wait when the loop is quit meanwhile.
template <typename Interface>
struct Completion {
  bool done = false;
  // Stays E_FAIL unless the callback runs, though finish reports that case through done first.
  HRESULT result = E_FAIL;
  ComPtr<Interface> object;
};

template <typename Interface>
Expected<ComPtr<Interface>> finish(const Completion<Interface>& completion) {
  // The wait ended on a quit request before the callback came.
  if (!completion.done) return make_error("WebView2 error: the event loop ended during creation");
  if (FAILED(completion.result)) return make_error(webview_error(completion.result));
  // A successful status with no object is still an error, reported as E_POINTER.
  if (!completion.object) return make_error(webview_error(E_POINTER));
  return completion.object;
}

}  // namespace

std::string webview_error(HRESULT result) {
  return "WebView2 error: " + zentario::windows::hex_status(result) + " " +
         zentario::windows::system_message(static_cast<DWORD>(result));
}

bool pump_messages_until(const bool& done) {
  MSG message;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // Zero means WM_QUIT was taken off the queue; posting it again with the same exit code lets
    // the outer message loop end too.
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    // A negative result is a GetMessageW failure; the wait stops without the callback.
    if (got < 0) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

Expected<ComPtr<ICoreWebView2Environment>> create_environment(const std::string& profile_folder) {
  // The runtime check loaded the loader already; this takes another reference.
  HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // The error code is read straight away, before any other call can overwrite it.
  if (loader == nullptr) return make_error(webview_error(HRESULT_FROM_WIN32(GetLastError())));
  auto create = reinterpret_cast<CreateEnvironmentWithOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, kCreateEnvironmentWithOptions)));
  if (create == nullptr) return make_error(webview_error(HRESULT_FROM_WIN32(GetLastError())));

  // Shared so the lambda keeps the record alive whether or not the wait is still running when it
  // fires.
  auto completion = std::make_shared<Completion<ICoreWebView2Environment>>();
  auto handler = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::adopt(
      new zentario::windows::Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                     HRESULT, ICoreWebView2Environment*>(
          [completion](HRESULT result, ICoreWebView2Environment* environment) {
            completion->done = true;
            completion->result = result;
            completion->object = ComPtr<ICoreWebView2Environment>::share(environment);
            return S_OK;
          }));
  auto options = make_start_options();
  const HRESULT started = create(nullptr, zentario::windows::widen(profile_folder).c_str(),
                                 options.get(), handler.get());
  // Only a failed start returns here; once started, the outcome comes from the callback.
  if (FAILED(started)) return make_error(webview_error(started));
  // The return value is not needed: finish tells a quit by done still being false.
  pump_messages_until(completion->done);
  return finish(*completion);
}

Expected<ComPtr<ICoreWebView2Controller>> create_controller(ICoreWebView2Environment& environment,
                                                            HWND parent) {
  auto completion = std::make_shared<Completion<ICoreWebView2Controller>>();
  auto handler = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::adopt(
      new zentario::windows::Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                     HRESULT, ICoreWebView2Controller*>(
          [completion](HRESULT result, ICoreWebView2Controller* controller) {
            completion->done = true;
            completion->result = result;
            completion->object = ComPtr<ICoreWebView2Controller>::share(controller);
            return S_OK;
          }));
  // The controller's window goes into `parent`, which must exist until the callback runs.
  const HRESULT started = environment.CreateCoreWebView2Controller(parent, handler.get());
  if (FAILED(started)) return make_error(webview_error(started));
  pump_messages_until(completion->done);
  return finish(*completion);
}

}  // namespace zentario::host::windows
