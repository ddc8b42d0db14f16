// What the portable parts hear of a download the engine ran for the page:
// that it runs (with the way to stop it), how it ended, under which name and
// where it was saved. The Linux host asks the user where to save each
// download and reports it through WebViewHooks::download_started and
// download_finished; on Windows the engine's own download interface does all
// of this and the hooks are not called.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zentario::host {

enum class DownloadEnd { Finished, Failed, Cancelled };

// Why a download failed, as far as the engine tells.
enum class DownloadFailure { None, Network, Destination, Other };

// A download whose destination the user chose: the engine now writes it.
struct RunningDownload {
  std::uint64_t id = 0;  // the same in its DownloadOutcome
  std::string name;      // the saved file's name
  // Stops the transfer and removes what it wrote so far; the download then
  // ends as Cancelled. Nothing once it has ended. User-interface thread only.
  std::function<void()> cancel;
};

struct DownloadOutcome {
  std::uint64_t id = 0;  // the RunningDownload's, when it ran
  DownloadEnd end = DownloadEnd::Finished;
  std::string name;  // the saved file's name, or the offered one if none was chosen
  std::string path;  // absolute path of the saved file; empty when nothing was chosen
  DownloadFailure failure = DownloadFailure::None;
  std::string detail;  // the engine's own words on a failure, for the log
};

}  // namespace zentario::host
