#include "support/pump_until.h"

namespace zentario::testing {

bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  return pump_until(done, nullptr, limit);
}

bool pump_until(const std::function<bool()>& done, const std::function<bool(MSG&)>& translate,
                std::chrono::seconds limit) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limit.count()) * 1000;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (translate && translate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace zentario::testing
