// Path texts by the rules of one platform, as scripts in the page expect
// them (the POSIX and Windows flavours of the usual join / normalize / resolve
// family). Pure text work: nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentario::shell {

enum class PathFlavor { Posix, Windows };

// The flavour of the platform this program was built for.
PathFlavor native_path_flavor();

class PathRules {
 public:
  explicit PathRules(PathFlavor flavor) : flavor_(flavor) {}

  char separator() const { return flavor_ == PathFlavor::Windows ? '\\' : '/'; }
  char delimiter() const { return flavor_ == PathFlavor::Windows ? ';' : ':'; }

  bool is_absolute(std::string_view path) const;
  std::string normalize(std::string_view path) const;
  std::string join(const std::vector<std::string>& parts) const;
  // Resolves right to left until an absolute path is formed; what is still
  // relative then is taken against `current_directory`.
  std::string resolve(const std::vector<std::string>& parts,
                      std::string_view current_directory) const;
  std::string dirname(std::string_view path) const;
  std::string basename(std::string_view path, std::string_view suffix = {}) const;
  std::string extname(std::string_view path) const;

 private:
  struct Root {
    std::string device;  // "C:" or "\\server\share" (Windows only)
    bool absolute = false;
    std::size_t length = 0;  // characters of the path the root takes
  };
  bool is_separator(char c) const;
  static bool equal_devices(std::string_view a, std::string_view b);
  Root root_of(std::string_view path) const;
  std::string normalize_tail(std::string_view tail, bool allow_above_root) const;

  PathFlavor flavor_;
};

}  // namespace zentario::shell
