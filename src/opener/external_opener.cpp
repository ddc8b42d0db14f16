#include "opener/external_opener.h"

namespace zentario::opener {

ExternalOpener::~ExternalOpener() = default;

}  // namespace zentario::opener
