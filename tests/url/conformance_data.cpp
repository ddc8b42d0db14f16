#include "conformance_data.h"

#include <fstream>

namespace zentario::url::testing {

std::string wpt_data_path(const std::string& name) {
  return std::string(ZENTARIO_WPT_DATA_DIR) + "/" + name;
}

std::optional<nlohmann::json> load_conformance_file(const std::string& name) {
  std::ifstream file(wpt_data_path(name), std::ios::binary);
  if (!file) return std::nullopt;
  auto data = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  if (!data.is_array() || data.empty()) return std::nullopt;
  return data;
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
