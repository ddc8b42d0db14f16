/*
 * Checks download_start_folder, which picks the folder where downloads start from an optional
 * configured folder, the home folder and a predicate saying which paths are folders. The table
 * fixes the order: the configured folder if it exists, else Downloads under home, else home
 * itself. An empty configured value is treated like one that is missing or gone.
 */
#include "host/download_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "base/files.h"

namespace zentario::host {
namespace {

TEST(DownloadStartFolder, TheDesktopsFolderThenDownloadsInHomeThenHome) {
  const std::string home = "/home/user";
  const std::string usual = files::join(home, "Downloads");
  const std::string configured = "/data/Téléchargements";
  struct Case {
    const char* what;
    std::optional<std::string> configured;
    std::set<std::string> existing;
    std::string expected;
  };
  const Case cases[] = {
      {"named and there", configured, {configured, usual, home}, configured},
      // No user-dirs.dirs (or no download entry in it): the usual name.
      {"not named, Downloads there", std::nullopt, {usual, home}, usual},
      {"named but gone", configured, {usual, home}, usual},
      {"named as empty", std::string(), {usual, home}, usual},
      {"nothing there", std::nullopt, {home}, home},
      {"named but gone, no Downloads", configured, {home}, home},
  };
  for (const Case& c : cases) {
    // is_folder answers from the case's set alone, so the real file system is never touched.
    const auto is_folder = [&](const std::string& path) { return c.existing.contains(path); };
    EXPECT_EQ(download_start_folder(c.configured, home, is_folder), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace zentario::host
