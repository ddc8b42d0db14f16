// A decoded image as the page sees it: straight RGBA, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "shell/resource_table.h"

namespace zentario::shell {

struct Image : Resource {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  std::size_t bytes() const override { return rgba.size(); }
};

// Decodes PNG, JPEG and ICO (and whatever else the system's decoder knows).
Expected<Image> decode_image(std::string_view bytes);

}  // namespace zentario::shell
