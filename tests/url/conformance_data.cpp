#include "conformance_data.h"

#include <fstream>

namespace zentario::url::testing {

std::string conformance_dir() { return ZENTARIO_CONFORMANCE_DIR; }

std::optional<nlohmann::json> load_conformance_file(const std::string& name) {
  std::ifstream file(conformance_dir() + "/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  return nlohmann::json::parse(file);
}

bool may_need_idna(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '%') return true;
  }
  return false;
}

std::string quote(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', /*ensure_ascii=*/true,
                                   nlohmann::json::error_handler_t::replace);
}

}  // namespace zentario::url::testing
