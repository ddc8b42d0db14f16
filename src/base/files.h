// The few file-system steps the portable parts take (the profile folder and
// the small files kept in it), on UTF-8 path strings. Each platform does them
// with its own calls: on Windows the wide-character API, reached without the
// standard library's path and stream classes and the locale machinery they
// bring into the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace zentario::files {

// `folder` and the single name `name` with the platform's separator between
// them (none added when `folder` already ends with one or is empty).
std::string join(std::string_view folder, std::string_view name);

// True when anything is at `path`, a dangling link included (a final link is
// not followed).
bool exists(const std::string& path);

// Creates `path` and its missing parents; an existing folder is fine. Fails
// with the system's text.
Expected<void> create_folders(const std::string& path);

// The first `largest` bytes of the file; fails when it cannot be opened or read.
Expected<std::string> read(const std::string& path, std::size_t largest);

// Replaces the file with `contents` as a whole: written beside it (the name
// plus `partial_suffix`) and renamed over it, so a crash leaves the old or the
// new file and never half of one. The partial file goes when the rename fails.
Expected<void> replace(const std::string& path, std::string_view contents,
                       std::string_view partial_suffix);

// The process's current folder, or nothing when the system cannot tell.
std::optional<std::string> current_folder();

}  // namespace zentario::files
