/*
 * Path text rules for the POSIX and Windows flavours. root_of splits off the leading root (drive,
 * share or separator) and reports its length; normalize_tail collapses the rest segment by
 * segment, and normalize and resolve rebuild a path from the root's device, a separator when
 * absolute, and that tail. dirname and basename scan backwards from the end without crossing into
 * the root, and extname is built on basename. The flavour is the only state.
 */
#include "shell/path_rules.h"

#include <cctype>

namespace zentario::shell {

PathFlavor native_path_flavor() {
#ifdef _WIN32
  return PathFlavor::Windows;
#else
  return PathFlavor::Posix;
#endif
}

bool PathRules::is_separator(char c) const {
  // Output always uses separator(), so on Windows "a/b" normalizes to "a\b".
  return c == '/' || (flavor_ == PathFlavor::Windows && c == '\\');
}

PathRules::Root PathRules::root_of(std::string_view path) const {
  Root root;
  if (flavor_ == PathFlavor::Posix) {
    if (!path.empty() && path[0] == '/') {
      root.absolute = true;
      root.length = 1;
    }
    return root;
  }
  // The cast keeps a negative char from reaching isalpha, where it would be undefined.
  const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  // "C:foo" gets device "C:" but stays relative with length 2; "C:\foo" is absolute with length 3.
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') {
    root.device = std::string(path.substr(0, 2));
    root.length = 2;
    if (path.size() > 2 && is_separator(path[2])) {
      root.absolute = true;
      root.length = 3;
    }
    return root;
  }
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    // \\server\share is a device of its own; anything shorter is just rooted.
    std::size_t server_end = 2;
    while (server_end < path.size() && !is_separator(path[server_end])) ++server_end;
    std::size_t share_start = server_end;
    while (share_start < path.size() && is_separator(path[share_start])) ++share_start;
    std::size_t share_end = share_start;
    while (share_end < path.size() && !is_separator(path[share_end])) ++share_end;
    // Example "\\srv\share\x": server_end 5, share "share", device "\\srv\share", length 12 past
    // the separator. "\\srv" alone fails this test and falls through to a rooted path of length 1.
    if (server_end > 2 && share_end > share_start) {
      root.device = "\\\\" + std::string(path.substr(2, server_end - 2)) + "\\" +
                    std::string(path.substr(share_start, share_end - share_start));
      root.absolute = true;
      root.length = share_end;
      while (root.length < path.size() && is_separator(path[root.length])) ++root.length;
      return root;
    }
  }
  if (!path.empty() && is_separator(path[0])) {
    root.absolute = true;
    root.length = 1;
  }
  return root;
}

std::string PathRules::normalize_tail(std::string_view tail, bool allow_above_root) const {
  std::vector<std::string_view> segments;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && is_separator(tail[i])) ++i;
    std::size_t start = i;
    while (i < tail.size() && !is_separator(tail[i])) ++i;
    std::string_view segment = tail.substr(start, i - start);
    // Empty segments from repeated separators, and ".", drop out.
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // ".." cancels the last real segment; with nothing to cancel it is kept only when allowed,
      // so "../a" stays but "/../a" becomes "/a", and "../../a" keeps both.
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (allow_above_root) {
        segments.push_back(segment);
      }
      continue;
    }
    segments.push_back(segment);
  }
  std::string out;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (k > 0) out += separator();
    out += segments[k];
  }
  return out;
}

bool PathRules::is_absolute(std::string_view path) const { return root_of(path).absolute; }

std::string PathRules::normalize(std::string_view path) const {
  if (path.empty()) return ".";
  const Root root = root_of(path);
  std::string_view tail = path.substr(root.length);
  std::string body = normalize_tail(tail, !root.absolute);
  // Kept only when something follows the root: "a/b/" stays "a/b/", while "/" stays "/" with no
  // second separator.
  const bool trailing = is_separator(path.back()) && !tail.empty();
  // "a/.." becomes "."; "/.." has an empty body but is absolute, so it gives "/".
  if (body.empty() && !root.absolute) body = ".";
  if (!body.empty() && trailing) body += separator();
  std::string out = root.device;
  if (root.absolute) out += separator();
  // A device longer than two characters is a share, not a drive letter.
  if (flavor_ == PathFlavor::Windows && root.absolute && root.device.size() > 2 && body.empty()) {
    return out;  // "\\server\share\"
  }
  return out + body;
}

std::string PathRules::join(const std::vector<std::string>& parts) const {
  std::string joined;
  for (const std::string& part : parts) {
    // Empty parts are skipped, so ["", "a"] gives "a", not "/a"; all empty gives ".".
    if (part.empty()) continue;
    if (!joined.empty()) joined += separator();
    joined += part;
  }
  return joined.empty() ? std::string(".") : normalize(joined);
}

std::string PathRules::resolve(const std::vector<std::string>& parts,
                               std::string_view current_directory) const {
  std::string device;
  std::string tail;
  bool absolute = false;
  // Parts arrive right to left, so each one's rest is put in front of tail.
  auto take = [&](std::string_view part) {
    if (part.empty()) return;
    const Root root = root_of(part);
    if (!root.device.empty()) {
      // Example on Windows, resolve(["D:\x", "C:y"], "C:\work"): "C:y" sets device C: and tail y;
      // "D:\x" is another drive and ignored; the current directory then gives "C:\work\y".
      if (!device.empty() && !equal_devices(device, root.device)) return;  // another drive
      if (device.empty()) device = root.device;
    }
    // Once absolute, further parts to the left can only supply a missing device: ["C:", "\a"]
    // resolves to "C:\a".
    if (absolute) return;
    std::string_view rest = part.substr(root.length);
    tail = tail.empty() ? std::string(rest) : std::string(rest) + separator() + tail;
    absolute = root.absolute;
  };
  for (auto it = parts.rbegin();
       it != parts.rend() && !(absolute && (flavor_ == PathFlavor::Posix || !device.empty()));
       ++it) {
    take(*it);
  }
  // On Windows a rooted path without a drive also takes the current directory's drive.
  if (!absolute || (flavor_ == PathFlavor::Windows && device.empty())) {
    take(current_directory);
  }
  // ".." above the root is kept only when the result is still relative, that is when the current
  // directory was empty.
  std::string body = normalize_tail(tail, !absolute);
  std::string out = device;
  if (absolute) out += separator();
  out += body;
  if (out.empty()) return ".";
  return out;
}

// Letter case is ignored, so "c:" and "C:" are the same drive.
bool PathRules::equal_devices(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string PathRules::dirname(std::string_view path) const {
  if (path.empty()) return ".";
  const Root root = root_of(path);
  std::size_t end = path.size();
  while (end > root.length && is_separator(path[end - 1])) --end;
  std::size_t last = end;
  while (last > root.length && !is_separator(path[last - 1])) --last;
  // No separator after the root: "file" gives ".", "/file" gives "/", "C:file" gives "C:".
  if (last <= root.length) {
    if (root.length == 0) return ".";
    return std::string(path.substr(0, root.length));
  }
  std::size_t dir_end = last;
  while (dir_end > root.length && is_separator(path[dir_end - 1])) --dir_end;
  if (dir_end <= root.length) return std::string(path.substr(0, root.length));
  return std::string(path.substr(0, dir_end));
}

std::string PathRules::basename(std::string_view path, std::string_view suffix) const {
  const Root root = root_of(path);
  std::size_t end = path.size();
  while (end > root.length && is_separator(path[end - 1])) --end;
  std::size_t start = end;
  while (start > root.length && !is_separator(path[start - 1])) --start;
  std::string base(path.substr(start, end - start));
  // The suffix goes only when strictly shorter than the name: ("a.txt", ".txt") gives "a", but
  // (".txt", ".txt") stays ".txt".
  if (!suffix.empty() && base.size() > suffix.size() &&
      std::string_view(base).substr(base.size() - suffix.size()) == suffix) {
    base.resize(base.size() - suffix.size());
  }
  return base;
}

std::string PathRules::extname(std::string_view path) const {
  const std::string base = basename(path);
  const std::size_t dot = base.rfind('.');
  // A leading dot is no extension: ".bashrc" gives "", while "a." gives ".".
  if (dot == std::string::npos || dot == 0) return "";
  // ".." has its last dot at index 1, so the dot test above misses it.
  if (base == "..") return "";
  return base.substr(dot);
}

}  // namespace zentario::shell
