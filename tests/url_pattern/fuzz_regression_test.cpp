// Inputs that once broke the pattern compiler (tests/url_pattern/fuzz_regressions,
// one file each, in the fuzzer's format: pattern, newline, address) and
// hand-made hostile ones. Each must compile or fail cleanly, and testing must
// give an answer or an error, never crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "url/remote_pattern.h"
#include "url/url_pattern.h"

namespace zentario::url {
namespace {

// Splits at the first newline, so "a\nb" gives pattern "a" and address "b". With no newline, the
// whole input is the pattern and a fixed address is used. Every result is thrown away, so only a
// crash or a sanitizer report makes a case fail.
void run_input(std::string_view input) {
  const std::size_t newline = input.find('\n');
  const std::string_view pattern_text = input.substr(0, newline);
  const std::string_view address = newline == std::string_view::npos
                                       ? std::string_view("https://a.example/b?c#d")
                                       : input.substr(newline + 1);
  // The base lets a relative constructor string such as "/x" compile as well, which reaches more
  // of the compiler.
  if (auto pattern = UrlPattern::compile(pattern_text, "https://base.example/p/")) {
    (void)pattern->test(UrlPatternInput(address));
    (void)pattern->exec(UrlPatternInput(address));
  }
  // The same text also goes through the access-list compiler and matcher.
  if (auto remote = compile_remote_pattern(pattern_text)) {
    (void)remote_pattern_matches(remote.value(), address);
  }
}

TEST(UrlPatternFuzzRegressions, StoredInputs) {
  // The folder is set by the build. When it is absent the test is skipped, not failed.
  const std::filesystem::path folder = ZENTARIO_URL_PATTERN_FUZZ_INPUTS;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no folder " << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    // Binary mode keeps every byte as the fuzzer stored it, carriage returns and NULs included.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    SCOPED_TRACE(entry.path().filename().string());
    run_input(bytes.str());
  }
}

TEST(UrlPatternFuzzRegressions, HostileInputs) {
  // Deep nesting, long runs of one character and thousands of names stress recursion and size. The
  // string built with length 28 keeps its embedded NUL and the bytes after it, which a C-string
  // constructor would cut off after the first 20 characters.
  const std::string cases[] = {
      std::string(30000, '('),
      std::string(20000, '{') + std::string(20000, '}'),
      "https://example.com/" + std::string(10000, '(') + "?:a" + std::string(10000, ')'),
      "https://example.com/(" + std::string(300, '(') + "?:a" + std::string(301, ')'),
      [] {
        std::string many_names = "https://example.com";
        for (int i = 0; i < 5000; ++i) many_names += "/:n" + std::to_string(i);
        return many_names;
      }(),
      "https://example.com/" + std::string(40000, '*'),
      "https://example.com/" + std::string(30000, '\\'),
      "https://" + std::string(30000, ':') + "/",
      "https://[" + std::string(30000, '[') + "/",
      std::string("https://example.com/\0\xFF\xED\xA0\x80(\xC3)", 28),
      "https://example.com/((?<n>a)(?<n>b))",
      "https://example.com/((?:a{1000}){1000})",
      "https://example.com/(\\u{110000})",
      "https://example.com/([\\p{Unknown_Property}])",
      "\\",
      ":",
      "(",
      "{",
      "*:*@*:*/*?*#*",
  };
  for (const auto& input : cases) {
    // Only the first 60 characters go into the trace, since some cases are tens of thousands of
    // characters long.
    SCOPED_TRACE(input.substr(0, 60));
    run_input(input);
  }
}

}  // namespace
}  // namespace zentario::url
