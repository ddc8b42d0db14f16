// Opens an address outside the window: in the user's browser, mail program or
// telephony handler, whichever the system associates with its scheme. The
// navigation policy's hand-offs and the "opener" module's commands end here.
// Platform implementations: linux/ (GIO's default handler), windows/
// (ShellExecuteExW).
#pragma once

#include <memory>
#include <string_view>

#include "base/expected.h"

namespace zentario::opener {

class ExternalOpener {
 public:
  virtual ~ExternalOpener();
  // Hands `target` (an absolute address in its hand-off form, see
  // navigation/hand_off.h, passed on unchanged) to the system's default
  // handler for its scheme and returns once the system has accepted or
  // refused it. A refusal carries the system's message. Text that is no
  // single command-line argument is refused before the system sees it.
  virtual Expected<void> open(std::string_view target) = 0;
};

// Whether a handler's command line takes `target` as exactly one argument
// however the handler quotes it: no '"', space, control character or DEL.
bool is_single_argument(std::string_view target);

// The opener of the platform the program is built for.
std::unique_ptr<ExternalOpener> create_system_opener();

}  // namespace zentario::opener
