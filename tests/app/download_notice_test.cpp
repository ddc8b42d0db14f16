/*
 * Tests how download_notice turns a finished, failed or cancelled outcome into a title, body and
 * folder address. It also tests how running_download_toast describes a download in progress, and
 * how file_address percent-encodes a path. The ended helper builds every outcome with the same
 * detail text, and none of the expected bodies contains it.
 */
#include "app/download_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zentario {
namespace {

using host::DownloadEnd;
using host::DownloadFailure;
using host::DownloadOutcome;

DownloadOutcome ended(DownloadEnd end, std::string name, std::string path,
                      DownloadFailure failure = DownloadFailure::None) {
  DownloadOutcome outcome;
  outcome.end = end;
  outcome.name = std::move(name);
  outcome.path = std::move(path);
  outcome.failure = failure;
  outcome.detail = "the engine's words";
  return outcome;
}

TEST(DownloadNotice, SaysHowTheDownloadEnded) {
  struct Case {
    DownloadOutcome outcome;
    std::string title;
    std::string body;
    std::string folder_address;
  };
  const Case cases[] = {
      {ended(DownloadEnd::Finished, "report.txt", "/home/u/Downloads/report.txt"),
       "Downloaded report.txt", "", "file:///home/u/Downloads"},
      {ended(DownloadEnd::Finished, "at root", "/at root"), "Downloaded at root", "", "file:///"},
      {ended(DownloadEnd::Finished, "report.txt", ""), "Downloaded report.txt", "", ""},
      {ended(DownloadEnd::Failed, "report.txt", "/home/u/report.txt", DownloadFailure::Network),
       "Download failed: report.txt", "The connection was lost before the whole file arrived.", ""},
      {ended(DownloadEnd::Failed, "r.txt", "/ro/r.txt", DownloadFailure::Destination),
       "Download failed: r.txt", "The file could not be saved in the chosen folder.", ""},
      {ended(DownloadEnd::Failed, "r.txt", "", DownloadFailure::Other), "Download failed: r.txt",
       "The download stopped unexpectedly.", ""},
  };
  for (const auto& c : cases) {
    const auto notice = download_notice(c.outcome);
    ASSERT_TRUE(notice.has_value()) << c.title;
    EXPECT_EQ(notice->title, c.title);
    EXPECT_EQ(notice->body, c.body) << c.title;
    EXPECT_EQ(notice->folder_address, c.folder_address) << c.title;
  }
}

// The user cancelled it themselves: nothing to tell.
TEST(DownloadNotice, NoneForACancelledDownload) {
  // A cancelled download gives no notice, whether or not it has a path.
  EXPECT_FALSE(download_notice(ended(DownloadEnd::Cancelled, "report.txt", "")).has_value());
  EXPECT_FALSE(download_notice(ended(DownloadEnd::Cancelled, "report.txt", "/home/u/report.txt"))
                   .has_value());
}

// While it runs the download offers Cancel, stays on screen, makes no sound,
// and carries the tag its end notice takes its place under.
TEST(DownloadNotice, TheRunningNoticeOffersCancelUntilTheDownloadEnds) {
  // The tag is derived from the download's id, 7 here. Different ids give different tags, so an
  // end notice replaces only its own running toast.
  const auto toast = running_download_toast(host::RunningDownload{7, "report.txt", {}});
  EXPECT_EQ(toast.title, "Downloading report.txt");
  EXPECT_EQ(
      toast.buttons,
      (std::vector<notifications::ToastButton>{{"Cancel", std::string(kCancelDownloadAction)}}));
  EXPECT_EQ(toast.tag, download_tag(7));
  EXPECT_NE(download_tag(7), download_tag(8));
  EXPECT_TRUE(toast.persistent);
  EXPECT_TRUE(toast.watched);
  EXPECT_FALSE(toast.sound.has_value());
}

TEST(FileAddress, EncodesEverythingButUnreservedAndSlashes) {
  struct Case {
    std::string path;
    std::string address;
  };
  // Only unreserved characters and '/' stay literal. Every other byte becomes %XX in uppercase
  // hex, one per UTF-8 byte ("C3 BC" gives "%C3%BC"). '%' itself becomes "%25", so decoding stays
  // unambiguous.
  const Case cases[] = {
      {"/home/u/Downloads", "file:///home/u/Downloads"},
      {"/", "file:///"},
      {"/home/u/My Files", "file:///home/u/My%20Files"},
      {"/tmp/a\"b#c?d%e", "file:///tmp/a%22b%23c%3Fd%25e"},
      {"/home/j\xc3\xbcrgen", "file:///home/j%C3%BCrgen"},
      {"/x/a-b_c.d~e", "file:///x/a-b_c.d~e"},
      {"/x/\n", "file:///x/%0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_address(c.path), c.address) << c.path;
}

}  // namespace
}  // namespace zentario
