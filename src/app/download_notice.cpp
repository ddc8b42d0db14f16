#include "app/download_notice.h"

namespace zentario {
namespace {

// None and Other fall through to the general sentence after the switch, which also covers any
// value outside the listed cases.
std::string_view failure_reason(host::DownloadFailure failure) {
  switch (failure) {
    case host::DownloadFailure::Network:
      return "The connection was lost before the whole file arrived.";
    case host::DownloadFailure::Destination:
      return "The file could not be saved in the chosen folder.";
    case host::DownloadFailure::None:
    case host::DownloadFailure::Other:
      break;
  }
  return "The download stopped unexpectedly.";
}

bool is_unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The folder part of an absolute path ("/" for a file at the root).
std::string_view folder_of(std::string_view path) {
  // For "/home/a/x.txt" this gives "/home/a"; for "/x.txt" slash is 0 and the root "/" is kept; a
  // path without any slash gives an empty folder.
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::optional<DownloadNotice> download_notice(const host::DownloadOutcome& outcome) {
  switch (outcome.end) {
    case host::DownloadEnd::Cancelled:
      return std::nullopt;
    case host::DownloadEnd::Failed:
      return DownloadNotice{
          "Download failed: " + outcome.name, std::string(failure_reason(outcome.failure)), {}};
    case host::DownloadEnd::Finished:
      break;
  }
  const std::string_view folder = folder_of(outcome.path);
  return DownloadNotice{
      "Downloaded " + outcome.name, {}, folder.empty() ? std::string() : file_address(folder)};
}

std::string download_tag(std::uint64_t id) { return "download-" + std::to_string(id); }

notifications::ToastRequest running_download_toast(const host::RunningDownload& running) {
  notifications::ToastRequest toast;
  toast.title = "Downloading " + running.name;
  toast.buttons = {{"Cancel", std::string(kCancelDownloadAction)}};
  toast.tag = download_tag(running.id);
  toast.persistent = true;
  toast.watched = true;
  return toast;
}

std::string file_address(std::string_view absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string address = "file://";
  for (const char ch : absolute_path) {
    const auto byte = static_cast<unsigned char>(ch);
    if (is_unreserved(byte) || byte == '/') {
      address += ch;
    } else {
      address += '%';
      address += kHex[byte >> 4];
      address += kHex[byte & 0x0f];
    }
  }
  return address;
}

}  // namespace zentario
