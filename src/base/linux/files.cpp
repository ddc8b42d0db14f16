#include "base/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zentario::files {

std::string join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

Expected<void> create_folders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return make_error(error.message());
  return {};
}

Expected<std::string> read(const std::string& path, std::size_t largest) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return make_error("cannot open " + path);
  std::string bytes;
  char chunk[4096];
  while (bytes.size() < largest && in) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, largest - bytes.size())));
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return make_error("cannot read " + path);
  return bytes;
}

Expected<void> replace(const std::string& path, std::string_view contents,
                       std::string_view partial_suffix) {
  const std::string partial = path + std::string(partial_suffix);
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return make_error("cannot write " + partial);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    written = static_cast<bool>(out.flush());
  }
  std::error_code error;
  if (!written) {
    std::filesystem::remove(partial, error);
    return make_error("cannot write " + partial);
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    const std::string why = error.message();
    std::filesystem::remove(partial, error);
    return make_error("cannot replace " + path + ": " + why);
  }
  return {};
}

std::optional<std::string> current_folder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return folder.string();
}

}  // namespace zentario::files
