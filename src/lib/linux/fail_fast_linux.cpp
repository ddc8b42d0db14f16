/*
 * Ends the process at once through std::abort, skipping exit handlers.
 */
#include <cstdlib>

#include "lib/fatal.h"

namespace zentario {

void fail_fast() { std::abort(); }

}  // namespace zentario
