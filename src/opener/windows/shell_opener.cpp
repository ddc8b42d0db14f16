// Hands an address to the Windows shell, which opens it with the handler
// registered for its scheme (browser, mail program, telephony application).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

#include "base/windows/system_error.h"
#include "opener/external_opener.h"

namespace zentario::opener {
namespace {

class ShellOpener final : public ExternalOpener {
 public:
  Expected<void> open(std::string_view target) override {
    // The handler's command line gets the address in its own quotes.
    if (!is_single_argument(target)) {
      return make_error("Not an address to open: " + std::string(target));
    }
    const std::wstring file = zentario::windows::widen(target);
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = 0;         // the shell may show its own error dialog
    request.hwnd = nullptr;    // no owner window
    request.lpVerb = nullptr;  // the default verb of the address's type
    request.lpFile = file.c_str();
    request.lpParameters = nullptr;
    request.lpDirectory = nullptr;
    request.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&request)) return {};
    return make_error(zentario::windows::os_error_text(GetLastError()));
  }
};

}  // namespace

std::unique_ptr<ExternalOpener> create_system_opener() { return std::make_unique<ShellOpener>(); }

}  // namespace zentario::opener
