// The web-platform-tests URL data, case by case: urltestdata.json through the
// URL constructor, toascii.json through the constructor and the host setter,
// percent-encoding.json through the query and fragment. Every failing case is
// named in the test's output.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conformance_data.h"
#include "url/idna.h"
#include "url/url.h"
#include "url/url_parser.h"

namespace zentario::url {
namespace {

using nlohmann::json;
using testing::load_conformance_file;
using testing::may_need_idna;
using testing::quote;

// Inputs whose expected results follow UTS #46 tables newer than those of
// Debian 12's ICU 72 (Unicode 15.0). They are reported as skipped while they
// fail, and pass once the system's ICU is new enough.
const std::set<std::string>& unicode_version_gaps() {
  static const std::set<std::string> inputs = {
      // Unicode 15.1: these default-ignorable code points are now ignored
      // (mapped to nothing) instead of disallowed.
      "look\u180Eout.net", "look\u206Bout.net",
      // Unicode 15.1: U+1E9E LATIN CAPITAL LETTER SHARP S maps to "ß", not "ss".
      "\u1E9E.com", "\u1E9E.foo.com",
      // Unicode 16.0: these were disallowed and now map to other characters.
      "\u04C0.com",      // CYRILLIC LETTER PALOCHKA
      "\U0002F868.com",  // a CJK compatibility ideograph
      "\u2183.com",      // ROMAN NUMERAL REVERSED ONE HUNDRED
  };
  return inputs;
}

// Collects the outcome of a file's cases and reports them at the end.
class CaseReport {
 public:
  explicit CaseReport(std::string file) : file_(std::move(file)) {}

  void pass() { ++passed_; }
  void fail(const std::string& name, const std::string& detail) {
    ADD_FAILURE() << file_ << ": " << name << "\n" << detail;
    ++failed_;
  }
  void skip(const std::string& name, const std::string& reason) {
    skipped_.push_back(name + " (" + reason + ")");
  }

  ~CaseReport() {
    std::ostringstream summary;
    summary << file_ << ": " << passed_ << " passed, " << failed_ << " failed, " << skipped_.size()
            << " skipped\n";
    for (const auto& s : skipped_) summary << "  skipped: " << s << "\n";
    std::cout << summary.str();
    ::testing::Test::RecordProperty(file_ + " passed", passed_);
  }

 private:
  std::string file_;
  int passed_ = 0;
  int failed_ = 0;
  std::vector<std::string> skipped_;
};

// A failing case that may fail for a reason outside this library: no UTS #46
// back end on this system (Windows without icu.dll), or an ICU whose Unicode
// tables are older than the data's.
std::optional<std::string> excuse(const std::string& input, const std::string& base) {
  if (!idna::available() && (may_need_idna(input) || may_need_idna(base)))
    return "no UTS #46 back end on this system";
  if (unicode_version_gaps().count(input) != 0)
    return "the system's ICU has an older Unicode version than the data";
  return std::nullopt;
}

std::string differences(const json& expected, const Url& actual) {
  const std::pair<const char*, std::string> members[] = {
      {"href", actual.href()},
      {"protocol", actual.protocol()},
      {"username", std::string(actual.username())},
      {"password", std::string(actual.password())},
      {"host", actual.js_host()},
      {"hostname", actual.hostname()},
      {"port", actual.js_port()},
      {"pathname", actual.pathname()},
      {"search", actual.search()},
      {"hash", actual.hash()},
      {"origin", actual.origin()},
  };
  std::string out;
  for (const auto& [name, value] : members) {
    if (!expected.contains(name)) continue;  // origin is absent for some cases
    const std::string want = expected[name].get<std::string>();
    if (want != value)
      out +=
          std::string("  ") + name + ": expected " + quote(want) + ", got " + quote(value) + "\n";
  }
  return out;
}

TEST(UrlConformance, UrlTestData) {
  const auto data = load_conformance_file("urltestdata.json");
  ASSERT_TRUE(data) << "cannot read " << testing::wpt_data_path("urltestdata.json");
  CaseReport report("urltestdata.json");
  int index = 0;
  for (const json& entry : *data) {
    ++index;
    if (!entry.is_object()) continue;  // comments
    const std::string input = entry["input"].get<std::string>();
    const bool has_base = entry.contains("base") && !entry["base"].is_null();
    const std::string base = has_base ? entry["base"].get<std::string>() : std::string();
    const std::string name = "#" + std::to_string(index) + " input " + quote(input) +
                             (has_base ? " base " + quote(base) : std::string(" (no base)"));
    const auto url = has_base ? Url::parse(input, std::string_view(base)) : Url::parse(input);
    std::string detail;
    if (entry.value("failure", false)) {
      if (url) detail = "  expected failure, got " + quote(url->href()) + "\n";
    } else if (!url) {
      detail = "  expected " + quote(entry["href"].get<std::string>()) + ", got failure\n";
    } else {
      detail = differences(entry, *url);
    }
    if (detail.empty()) {
      report.pass();
    } else if (const auto reason = excuse(input, base)) {
      report.skip(name, *reason);
    } else {
      report.fail(name, detail);
    }
  }
}

// As the web-platform-tests run it: the host inside "https://<input>/x", and
// the host setter on "https://x/x" (a failure leaves the host as it was).
TEST(UrlConformance, ToAscii) {
  const auto data = load_conformance_file("toascii.json");
  ASSERT_TRUE(data) << "cannot read " << testing::wpt_data_path("toascii.json");
  CaseReport report("toascii.json");
  int index = 0;
  for (const json& entry : *data) {
    ++index;
    if (!entry.is_object()) continue;
    const std::string input = entry["input"].get<std::string>();
    const std::string name = "#" + std::to_string(index) + " " + quote(input);
    std::string detail;

    const auto url = Url::parse("https://" + input + "/x");
    if (entry["output"].is_null()) {
      if (url) detail += "  constructor: expected failure, got " + quote(url->href()) + "\n";
    } else {
      const std::string want = entry["output"].get<std::string>();
      if (!url) {
        detail += "  constructor: expected host " + quote(want) + ", got failure\n";
      } else if (url->js_host() != want || url->hostname() != want || url->pathname() != "/x" ||
                 url->href() != "https://" + want + "/x") {
        detail +=
            "  constructor: expected host " + quote(want) + ", got " + quote(url->href()) + "\n";
      }
    }

    UrlRecord record = *basic_url_parse("https://x/x");
    basic_url_parse(input, record, State::Host);
    const std::string want_host =
        entry["output"].is_null() ? std::string("x") : entry["output"].get<std::string>();
    if (record.host != want_host) {
      detail +=
          "  host setter: expected " + quote(want_host) + ", got " + quote(record.host) + "\n";
    }

    if (detail.empty()) {
      report.pass();
    } else if (const auto reason = excuse(input, "")) {
      report.skip(name, *reason);
    } else {
      report.fail(name, detail);
    }
  }
}

// Only the UTF-8 column applies: this library encodes queries in UTF-8 only,
// as URLs outside an HTML document with a legacy encoding are.
TEST(UrlConformance, PercentEncoding) {
  const auto data = load_conformance_file("percent-encoding.json");
  ASSERT_TRUE(data) << "cannot read " << testing::wpt_data_path("percent-encoding.json");
  CaseReport report("percent-encoding.json");
  for (const json& entry : *data) {
    if (!entry.is_object()) continue;
    const std::string input = entry["input"].get<std::string>();
    const std::string want = entry["output"]["utf-8"].get<std::string>();
    const auto url = Url::parse("https://doesnotmatter.invalid/?" + input + "#" + input);
    std::string detail;
    if (!url) {
      detail = "  got failure\n";
    } else {
      if (url->search() != "?" + want)
        detail +=
            "  search: expected " + quote("?" + want) + ", got " + quote(url->search()) + "\n";
      if (url->hash() != "#" + want)
        detail += "  hash: expected " + quote("#" + want) + ", got " + quote(url->hash()) + "\n";
    }
    if (detail.empty()) {
      report.pass();
    } else {
      report.fail(quote(input), detail);
    }
  }
}

}  // namespace
}  // namespace zentario::url
