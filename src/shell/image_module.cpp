/*
 * Serves the page's image commands: make an image from raw RGBA with a width and height, decode
 * one from encoded bytes or from a file, and read an image's RGBA or size back by its resource
 * number. create and size return their answer through answers_with. decode_bytes, decode_file and
 * rgba answer through the call's answer object themselves. Decoding and file reads go to the
 * worker runner through decode_on_worker, which stores the decoded Image in the shared
 * ResourceTable and resolves with its number.
 */
#include "shell/image_module.h"

#include <string>
#include <utility>

#include "base/files.h"
#include "bridge/command_table.h"
#include "bridge/exception_barrier.h"
#include "shell/image.h"
#include "shell/image_limits.h"
#include "shell/resources_module.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandTable;
namespace {

using bridge::Json;

// Bytes given as the raw body of the call or as a JSON array of 0..255.
Expected<std::string> bytes_argument(const bridge::Arguments& args, std::string_view key) {
  // A raw body is taken as it stands, and the key is then ignored.
  if (args.is_raw()) return args.raw();
  auto member = args.member(key);
  if (!member) return make_error(member.error());
  if (!member->is_array()) {
    return make_error(
        bridge::invalid_args_error(args.command(), key, "expected an array of bytes"));
  }
  std::string bytes;
  bytes.reserve(member->size());
  // Every element must be an integer from 0 to 255, so [137, 80] gives two bytes, while one 256,
  // -1 or 1.5 rejects the whole call.
  for (const Json& item : *member) {
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
        item.get<std::int64_t>() > 255) {
      return make_error(
          bridge::invalid_args_error(args.command(), key, "expected an array of bytes"));
    }
    // The range check above makes the narrowing to one byte exact.
    bytes.push_back(static_cast<char>(item.get<std::uint8_t>()));
  }
  return bytes;
}

// Decodes on a worker and answers with the new image's number from there.
void decode_on_worker(bridge::TaskRunner& workers, std::shared_ptr<ResourceTable> resources,
                      const bridge::Invocation& call, std::function<Expected<std::string>()> read) {
  // The lambda owns what it needs: a share of the table and a copy of the answer. Each failing
  // step rejects with its own error, and only a stored image resolves.
  bridge::spawn_answering(
      workers, call,
      [resources = std::move(resources), answer = call.answer, read = std::move(read)] {
        auto bytes = read();
        if (!bytes) return answer.reject(bytes.error());
        auto image = decode_image(*bytes);
        if (!image) return answer.reject(image.error());
        // Adding to the table can fail too, and its error goes to the page unchanged.
        auto id = resources->add(std::make_shared<Image>(std::move(*image)));
        if (!id) return answer.reject(id.error());
        answer.resolve(*id);
      });
}

}  // namespace

bridge::Commands ImageModule::commands() {
  // The table is built once and bound to this module on each call. Entries wrapped in answers_with
  // return Expected, and the others answer the call themselves.
  static const CommandTable<ImageModule> table = {
      {"new", answers_with<ImageModule>(&ImageModule::create)},
      {"from_bytes", &ImageModule::decode_bytes},
      {"from_path", &ImageModule::decode_file},
      {"rgba", &ImageModule::rgba},
      {"size", answers_with<ImageModule>(&ImageModule::size)},
  };
  return bind_commands(table, *this);
}

Expected<Json> ImageModule::create(const bridge::Invocation& call) {
  const bridge::Arguments& args = call.args;
  auto rgba = bytes_argument(args, "rgba");
  if (!rgba) return make_error(rgba.error());
  auto width = args.u32("width");
  if (!width) return make_error(width.error());
  auto height = args.u32("height");
  if (!height) return make_error(height.error());
  // The product is taken in 64 bits because a 32-bit one overflows at large sides. For example,
  // 2x3 pixels need 24 bytes.
  const std::uint64_t expected = std::uint64_t{*width} * *height * 4;
  if (expected != rgba->size()) {
    return make_error("the RGBA data holds " + std::to_string(rgba->size()) + " bytes, but " +
                      std::to_string(*width) + "x" + std::to_string(*height) + " pixels need " +
                      std::to_string(expected));
  }
  // The length is checked first, so an oversized image is refused only after its full RGBA has
  // arrived.
  if (auto size = check_image_size(*width, *height); !size) return make_error(size.error());
  auto image = std::make_shared<Image>();
  image->width = *width;
  image->height = *height;
  // Copies the chars into the byte vector that the image owns.
  image->rgba.assign(rgba->begin(), rgba->end());
  auto id = resources_->add(std::move(image));
  if (!id) return make_error(id.error());
  return Json(*id);
}

void ImageModule::decode_bytes(const bridge::Invocation& call) {
  auto bytes = bytes_argument(call.args, "bytes");
  if (!bytes) return call.answer.reject(bytes.error());
  // The bytes are moved into a shared_ptr so that the lambda stays copyable, as std::function
  // requires, without copying the data. The reader moves them out, so it yields them once.
  decode_on_worker(workers_, resources_, call,
                   [bytes = std::make_shared<std::string>(std::move(*bytes))]() {
                     return Expected<std::string>(std::move(*bytes));
                   });
}

void ImageModule::decode_file(const bridge::Invocation& call) {
  auto path = call.args.string("path");
  if (!path) return call.answer.reject(path.error());
  // Only the path is captured. The file is read on the worker, capped at kMaxImageFileBytes.
  decode_on_worker(workers_, resources_, call, [path = std::move(*path)]() {
    // The user's own file: a link to it is as good as the file.
    auto bytes = files::read(path, kMaxImageFileBytes, files::Links::Follow);
    // A read error and a missing file are told apart: the outer Expected carries the error, and an
    // empty inner value means the file does not exist.
    if (!bytes) return Expected<std::string>(make_error("failed to read " + bytes.error()));
    if (!*bytes)
      return Expected<std::string>(make_error("failed to read " + path + ": no such file"));
    return Expected<std::string>(std::move(**bytes));
  });
}

void ImageModule::rgba(const bridge::Invocation& call) {
  auto rid = call.args.u32("rid");
  if (!rid) return call.answer.reject(rid.error());
  auto image = resources_->get<Image>(*rid);
  if (!image) return call.answer.reject(unknown_resource_error(*rid));
  // The RGBA is copied into a string and sent as a raw body, not as JSON.
  call.answer.resolve_raw(std::string(image->rgba.begin(), image->rgba.end()));
}

Expected<Json> ImageModule::size(const bridge::Invocation& call) {
  auto rid = call.args.u32("rid");
  if (!rid) return make_error(rid.error());
  auto image = resources_->get<Image>(*rid);
  if (!image) return make_error(unknown_resource_error(*rid));
  // Answers with a JSON object holding the two sides in pixels.
  return Json{{"width", image->width}, {"height", image->height}};
}

}  // namespace zentario::shell
