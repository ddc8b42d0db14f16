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

// What read() does with a link at the path's last name.
enum class Links { Follow, Refuse };

// The one way the program reads a file: the bytes of the regular file at
// `path` when it holds at most `largest` bytes, and nothing (an empty
// optional) when nothing is at the path. Neither opening nor reading ever
// waits on another program: what is at the path is looked at before it is
// opened (opening some devices already does something), opened without
// blocking and looked at again once open. Everything else fails with a text
// that begins with the path: a folder, pipe, device or socket ("not a
// regular file"), a link when links are refused ("a link"), a larger file,
// also one that grows while it is read ("larger than ..."), or the system's
// error.
Expected<std::optional<std::string>> read(const std::string& path, std::size_t largest,
                                          Links links);

// A file the program keeps for itself (its profile's state): read as above,
// links refused, since the program only ever writes a regular file there
// (renamed over whatever was at the path, so a link would not last anyway).
// Anything at the path but such a file is said once in the log and taken as
// absent, as is a missing file (quietly).
std::optional<std::string> read_own_file(const std::string& path, std::size_t largest);

// "64 MiB", "4 KiB" or "300 bytes": a limit as the texts above give it.
std::string size_text(std::size_t bytes);

// Replaces the file with `contents` as a whole: written beside it (the name
// plus `partial_suffix`) and renamed over it, so a crash leaves the old or the
// new file and never half of one. The partial file goes when the rename fails.
Expected<void> replace(const std::string& path, std::string_view contents,
                       std::string_view partial_suffix);

// The process's current folder, or nothing when the system cannot tell.
std::optional<std::string> current_folder();

}  // namespace zentario::files
