// What the portable parts hear of a download the engine ran for the page:
// how it ended, under which name and where it was saved. The Linux host asks
// the user where to save each download and reports its end through
// WebViewHooks::download_finished; on Windows the engine's own download
// interface does all of this and the hook is not called.
#pragma once

#include <string>

namespace zentario::host {

enum class DownloadEnd { Finished, Failed, Cancelled };

// Why a download failed, as far as the engine tells.
enum class DownloadFailure { None, Network, Destination, Other };

struct DownloadOutcome {
  DownloadEnd end = DownloadEnd::Finished;
  std::string name;  // the saved file's name, or the offered one if none was chosen
  std::string path;  // absolute path of the saved file; empty when nothing was chosen
  DownloadFailure failure = DownloadFailure::None;
  std::string detail;  // the engine's own words on a failure, for the log
};

}  // namespace zentario::host
