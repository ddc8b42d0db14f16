#include "shell/image_module.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "shell/image.h"
#include "shell/resources_module.h"

namespace zentario::modules {
namespace {

using bridge::Json;

// Bytes given as the raw body of the call or as a JSON array of 0..255.
Expected<std::string> bytes_argument(const bridge::Arguments& args, std::string_view key) {
  if (args.is_raw()) return args.raw();
  auto member = args.member(key);
  if (!member) return make_error(member.error());
  if (!member->is_array()) {
    return make_error(
        bridge::invalid_args_error(args.command(), key, "expected an array of bytes"));
  }
  std::string bytes;
  bytes.reserve(member->size());
  for (const Json& item : *member) {
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
        item.get<std::int64_t>() > 255) {
      return make_error(
          bridge::invalid_args_error(args.command(), key, "expected an array of bytes"));
    }
    bytes.push_back(static_cast<char>(item.get<std::uint8_t>()));
  }
  return bytes;
}

Expected<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return make_error("failed to read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

bool ImageModule::handle(bridge::Invocation& call) {
  const std::string& command = call.command;
  const bridge::Arguments& args = call.args;
  auto keep = [&](Image image) {
    call.answer.resolve(resources_->add(std::make_shared<Image>(std::move(image))));
  };

  if (command == "new") {
    auto rgba = bytes_argument(args, "rgba");
    if (!rgba) return call.answer.reject(rgba.error()), true;
    auto width = args.u32("width");
    if (!width) return call.answer.reject(width.error()), true;
    auto height = args.u32("height");
    if (!height) return call.answer.reject(height.error()), true;
    const std::uint64_t expected = std::uint64_t{*width} * *height * 4;
    if (expected != rgba->size()) {
      return call.answer.reject("the RGBA data holds " + std::to_string(rgba->size()) +
                                " bytes, but " + std::to_string(*width) + "x" +
                                std::to_string(*height) + " pixels need " +
                                std::to_string(expected)),
             true;
    }
    Image image;
    image.width = *width;
    image.height = *height;
    image.rgba.assign(rgba->begin(), rgba->end());
    keep(std::move(image));
  } else if (command == "from_bytes" || command == "from_path") {
    Expected<std::string> bytes = make_error("");
    if (command == "from_bytes") {
      bytes = bytes_argument(args, "bytes");
    } else {
      auto path = args.string("path");
      bytes = path ? read_file(*path) : Expected<std::string>(make_error(path.error()));
    }
    if (!bytes) return call.answer.reject(bytes.error()), true;
    auto image = decode_image(*bytes);
    if (!image) return call.answer.reject(image.error()), true;
    keep(std::move(*image));
  } else if (command == "rgba" || command == "size") {
    auto rid = args.u32("rid");
    if (!rid) return call.answer.reject(rid.error()), true;
    auto image = resources_->get<Image>(*rid);
    if (!image) return call.answer.reject(unknown_resource_error(*rid)), true;
    if (command == "size") {
      call.answer.resolve(Json{{"width", image->width}, {"height", image->height}});
    } else {
      call.answer.resolve_raw(std::string(image->rgba.begin(), image->rgba.end()));
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace zentario::modules
