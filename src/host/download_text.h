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
