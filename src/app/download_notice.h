// What the user is told when a download ends: a desktop notification whose
// click opens the folder the file was saved in. A download the user cancelled
// is told nothing: they have just done it themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/download.h"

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

// The file:// address (RFC 8089) of an absolute local path: every byte but
// the unreserved characters and '/' percent-encoded, so it is one argument
// for any handler.
std::string file_address(std::string_view absolute_path);

}  // namespace zentario
