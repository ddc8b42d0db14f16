// The portable rules of a download as the window shows it: the file name
// offered to the user, and the window title while downloads run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentario::host {

// The name used when the offered one has nothing usable left.
inline constexpr std::string_view kFallbackDownloadName = "download";

// A name the engine or the server suggested, made safe to offer in a save
// dialog: path separators become '_', control and bidirectional-override
// characters and invalid UTF-8 go, leading dots and surrounding spaces go,
// and an overlong name is shortened (at a character boundary, the extension
// kept). Nothing usable left gives kFallbackDownloadName.
std::string safe_download_name(std::string_view suggested);

// What is already at the name the user chose in the save dialog (a final
// link is not followed).
enum class ExistingEntry { File, Link, DanglingLink, Folder, Other };

// The question asked before a download takes the place of what is there.
// A link is named as a link, with what it points to: the download replaces
// the link itself, never the file it points to. A folder or a special file
// is refused, and the user chooses another name.
struct ReplaceQuestion {
  std::string primary;
  std::string secondary;
  bool can_replace = true;
};
// name: the chosen file name; folder: the name of the folder it is in;
// link_target: what a link points to, as stored in it. Control and
// direction-changing characters in them are not shown.
ReplaceQuestion replace_question(ExistingEntry entry, std::string_view name,
                                 std::string_view folder, std::string_view link_target);

struct DownloadProgress {
  std::string name;
  std::optional<double> fraction;  // 0..1; none while the size is unknown
};

// The window title while `running` is not empty: the base title followed by
// what is downloading, e.g. "App (Downloading report.txt — 42%)"; several
// downloads are counted and share one percentage (left out while any size is
// unknown). The base title alone when nothing runs.
std::string download_progress_title(std::string_view base_title,
                                    const std::vector<DownloadProgress>& running);

}  // namespace zentario::host
