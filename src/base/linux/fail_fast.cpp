/*
 * Ends the process on Linux through std::abort, which raises SIGABRT.
 */
#include <cstdlib>

#include "base/fatal.h"

namespace zentario {

void fail_fast() { std::abort(); }

}  // namespace zentario
