// What the user is told of a download: while it runs, a desktop notification
// offering to cancel it; when it ends, one in its place whose click opens the
// folder the file was saved in. A download the user cancelled is told
// nothing: they have just done it themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/download.h"
#include "notifications/toast_request.h"

namespace zentario {

struct DownloadNotice {
  std::string title;  // "Downloaded report.txt", "Download failed: report.txt"
  std::string body;   // the reason of a failure in plain words; empty otherwise
  // The file:// address of the saved file's folder, which a click on the
  // notification opens; empty when there is nothing to open.
  std::string folder_address;
};

// None for a cancelled download.
std::optional<DownloadNotice> download_notice(const host::DownloadOutcome& outcome);

// The action id of the running notification's Cancel button.
inline constexpr std::string_view kCancelDownloadAction = "cancel";

// The tag of download `id`'s notifications: the end notice replaces the
// running one in place, and a cancel withdraws it.
std::string download_tag(std::uint64_t id);

// "Downloading report.txt", silent, with Cancel; it stays while the download
// runs (it is replaced or withdrawn when the download ends).
notifications::ToastRequest running_download_toast(const host::RunningDownload& running);

// The file:// address (RFC 8089) of an absolute local path: every byte but
// the unreserved characters and '/' percent-encoded, so it is one argument
// for any handler.
std::string file_address(std::string_view absolute_path);

}  // namespace zentario
