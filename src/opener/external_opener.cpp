/*
 * The shared destructor and the argument check used by the platform openers.
 */
#include "opener/external_opener.h"

namespace zentario::opener {

ExternalOpener::~ExternalOpener() = default;

bool is_single_argument(std::string_view target) {
  for (const char ch : target) {
    const auto byte = static_cast<unsigned char>(ch);
    // Reading bytes as unsigned lets UTF-8 sequences, all above 0x7f, pass.
    if (byte == '"' || byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace zentario::opener
