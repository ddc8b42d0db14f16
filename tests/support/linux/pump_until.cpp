#include "support/pump_until.h"

#include <glib.h>

namespace zentario::testing {

bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const gint64 end = g_get_monotonic_time() + gint64{limit.count()} * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

}  // namespace zentario::testing
