// Runs every case of the web-platform-tests file urlpatterntestdata.json the
// way its JavaScript harness does, and names each case that fails.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "url/url.h"
#include "url/url_parser.h"
#include "url/url_pattern.h"

namespace zentario::url {
namespace {

using nlohmann::json;

// Cases this matcher does not run, by the JSON text of their "pattern"
// member, with the reason.
const std::map<std::string, std::string>& skipped_cases() {
  // Keys must equal entry["pattern"].dump(), the compact JSON of the pattern array, because the
  // test looks cases up by that text.
  static const std::map<std::string, std::string> cases = {
      // The standard compiles with JavaScript's 'v' flag; its class set
      // operations (difference "--", intersection "&&") came to PCRE2 only
      // after Debian 12's 10.42.
      {R"js([{"pathname":"/([[a-z]--a])"}])js", "class set difference needs the 'v' flag"},
      {R"js([{"pathname":"/([\\d&&[0-1]])"}])js", "class set intersection needs the 'v' flag"},
  };
  return cases;
}

const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

// Returns the compiled pattern text for a component name. Any name not listed earlier falls
// through to hash.
std::string component_of(const UrlPattern& pattern, std::string_view name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

// Does the same dispatch over an exec() result. It returns a reference into result, which must
// outlive its use.
const pattern::ComponentResult& component_of(const UrlPatternResult& result,
                                             std::string_view name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// Absent keys stay nullopt, so the compiler can tell "not given" apart from an empty string. A
// present key that is not a string makes nlohmann's get throw.
UrlPatternInit init_from(const json& object) {
  UrlPatternInit init;
  const auto member = [&](const char* key) -> std::optional<std::string> {
    if (!object.contains(key)) return std::nullopt;
    return object.at(key).get<std::string>();
  };
  init.protocol = member("protocol");
  init.username = member("username");
  init.password = member("password");
  init.hostname = member("hostname");
  init.port = member("port");
  init.pathname = member("pathname");
  init.search = member("search");
  init.hash = member("hash");
  init.base_url = member("baseURL");
  return init;
}

// Options are told apart from a dictionary input only by the ignoreCase key.
bool is_options(const json& value) { return value.is_object() && value.contains("ignoreCase"); }

// new URLPattern(...args), with JavaScript's overloads: (input, base,
// options), (input, options); a dictionary input takes no base.
Expected<UrlPattern> construct(const json& args) {
  if (args.empty()) return UrlPattern::compile(UrlPatternInit{});
  const json& input = args[0];
  UrlPatternOptions options;
  std::optional<std::string> base;
  if (args.size() > 1) {
    // An options object in second place selects the (input, options) overload. Anything else must
    // be a base string, which may be followed by options.
    if (is_options(args[1])) {
      options.ignore_case = args[1]["ignoreCase"].get<bool>();
    } else {
      // The harness expects a dictionary plus a separate base to throw, and here that shows up as
      // a compile error.
      if (input.is_object()) return make_error("a dictionary takes no base URL");
      base = args[1].get<std::string>();
      if (args.size() > 2 && is_options(args[2])) {
        options.ignore_case = args[2]["ignoreCase"].get<bool>();
      }
    }
  }
  if (input.is_string()) {
    return UrlPattern::compile(input.get<std::string>(),
                               base ? std::optional<std::string_view>(*base) : std::nullopt,
                               options);
  }
  return UrlPattern::compile(init_from(input), options);
}

UrlPatternInput input_from(const json& inputs) {
  if (inputs.empty()) return UrlPatternInput(UrlPatternInit{});
  if (inputs[0].is_object()) {
    UrlPatternInput input(init_from(inputs[0]));
    // The second argument is kept as input.base. test() and exec() report that as an error, which
    // is what such cases expect.
    if (inputs.size() > 1) input.base = inputs[1].get<std::string>();
    return input;
  }
  if (inputs.size() > 1) {
    return UrlPatternInput(inputs[0].get<std::string>(), inputs[1].get<std::string>());
  }
  return UrlPatternInput(inputs[0].get<std::string>());
}

// The pattern text the harness expects for a component it was not told.
std::string expected_component(const json& entry, const std::string& component) {
  const json& args = entry["pattern"];
  // A component listed as exactly empty is expected as "".
  if (entry.contains("exactly_empty_components")) {
    for (const auto& name : entry["exactly_empty_components"]) {
      if (name == component) return "";
    }
  }
  const bool dictionary = !args.empty() && args[0].is_object();
  // A non-empty dictionary value is expected verbatim. An empty one falls through to the base or
  // to the wildcard.
  if (dictionary && args[0].contains(component) && !args[0][component].get<std::string>().empty()) {
    return args[0][component].get<std::string>();
  }
  // The base comes from the dictionary's baseURL or from a string second argument. If it fails to
  // parse, there is no base.
  std::optional<Url> base;
  if (dictionary && args[0].contains("baseURL")) {
    base = Url::parse(args[0]["baseURL"].get<std::string>());
  } else if (args.size() > 1 && args[1].is_string()) {
    base = Url::parse(args[1].get<std::string>());
  }
  // A component takes its value from the base only if no component listed before it was given in
  // the dictionary.
  static const std::map<std::string, std::vector<std::string>> earlier = {
      {"protocol", {}},
      {"username", {}},
      {"password", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  bool earlier_given = false;
  if (dictionary) {
    for (const auto& name : earlier.at(component)) earlier_given |= args[0].contains(name);
  }
  if (base && !earlier_given && component != "username" && component != "password") {
    if (component == "protocol") return std::string(base->scheme());
    if (component == "hostname") return base->hostname();
    if (component == "port") return base->js_port();
    if (component == "pathname") return base->pathname();
    if (component == "search") return std::string(base->query().value_or(""));
    if (component == "hash") return std::string(base->fragment().value_or(""));
  }
  return "*";
}

// Renders an exec() component in the shape of the expected JSON, with an undefined group shown as
// null, for failure messages.
std::string describe_groups(const pattern::ComponentResult& result) {
  json groups = json::object();
  for (const auto& [name, value] : result.groups) {
    groups[name] = value ? json(*value) : json(nullptr);
  }
  return "{input: " + json(result.input).dump() + ", groups: " + groups.dump() + "}";
}

// Checks one case; returns "" when it passes, else what went wrong.
std::string run_case(const json& entry) {
  auto compiled = construct(entry["pattern"]);
  // A missing expected_obj defaults to an empty object, so every component is then checked against
  // expected_component.
  const json expected_obj = entry.value("expected_obj", json::object());
  // When an error is expected, the case passes only if compilation fails, and nothing else is
  // checked.
  if (expected_obj.is_string() && expected_obj == "error") {
    return compiled ? "compiled, expected an error" : "";
  }
  if (!compiled) return "failed to compile: " + compiled.error();
  const UrlPattern& pattern = compiled.value();

  std::ostringstream problems;
  for (const char* component : kComponents) {
    const std::string expected = expected_obj.contains(component)
                                     ? expected_obj[component].get<std::string>()
                                     : expected_component(entry, component);
    const std::string actual = component_of(pattern, component);
    if (actual != expected) {
      problems << component << " pattern is " << json(actual).dump() << ", expected "
               << json(expected).dump() << "; ";
    }
  }
  // Cases without inputs check only the compiled components.
  if (!entry.contains("inputs")) return problems.str();

  const json& expected_match = entry["expected_match"];
  const UrlPatternInput input = input_from(entry["inputs"]);
  const auto tested = pattern.test(input);
  const auto executed = pattern.exec(input);
  // An expected error passes only if both test() and exec() fail.
  if (expected_match.is_string() && expected_match == "error") {
    if (tested.ok() || executed.ok()) problems << "matched without the expected error; ";
    return problems.str();
  }
  if (!tested || !executed) {
    // The message shows exec()'s error when test() succeeded, and test()'s error otherwise.
    problems << "match failed: " << (tested ? executed.error() : tested.error());
    return problems.str();
  }
  // test() must be true exactly when expected_match is not null.
  if (tested.value() != !expected_match.is_null()) {
    problems << "test() gave " << tested.value() << "; ";
  }
  if (expected_match.is_null()) {
    if (executed.value()) problems << "exec() matched; ";
    return problems.str();
  }
  if (!executed.value()) {
    problems << "exec() did not match; ";
    return problems.str();
  }
  std::set<std::string> empty_components;
  if (entry.contains("exactly_empty_components")) {
    for (const auto& name : entry["exactly_empty_components"]) empty_components.insert(name);
  }
  for (const char* component : kComponents) {
    // A component missing from expected_match defaults to empty input with one group "0" = "", or
    // with no groups when it is listed as exactly empty.
    json expected = expected_match.value(component, json());
    if (expected.is_null()) {
      expected = {{"input", ""}, {"groups", json::object()}};
      if (!empty_components.count(component)) expected["groups"]["0"] = "";
    }
    const auto& actual = component_of(*executed.value(), component);
    // The component matches when inputs and group counts agree and each actual group has the same
    // value in the expected groups. An undefined group must be null there, and a missing name
    // reads as "<absent>".
    bool same =
        actual.input == expected["input"] && actual.groups.size() == expected["groups"].size();
    for (const auto& [name, value] : actual.groups) {
      if (!same) break;
      const json& want = expected["groups"].value(name, json("<absent>"));
      same = value ? want == *value : want.is_null();
    }
    if (!same) {
      problems << "exec() " << component << " is " << describe_groups(actual) << ", expected "
               << expected.dump() << "; ";
    }
  }
  return problems.str();
}

bool is_hex_escape(const std::string& text, std::size_t at, char first_min, char first_max) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at + 2])));
  return (text[at + 2] == 'd' || text[at + 2] == 'D') &&
         std::toupper(static_cast<unsigned char>(text[at + 3])) >= first_min &&
         std::toupper(static_cast<unsigned char>(text[at + 3])) <= first_max && c == 'D';
}

// The data holds lone UTF-16 surrogates ("\uD83D" alone), which JavaScript
// turns into U+FFFD on the way into URLPattern (USVString); do the same
// before the JSON parser, which rejects them, sees the text.
std::string replace_lone_surrogates(std::string text) {
  for (std::size_t i = 0; i + 6 <= text.size(); ++i) {
    // Two backslashes are a literal backslash in the JSON text. The pair is skipped so the
    // character after it is not read as an escape.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      ++i;  // an escaped backslash, not an escape
      continue;
    }
    if (is_hex_escape(text, i, '8', 'B')) {
      // A high escape followed by a low one is a valid pair: i += 11 plus the loop's ++i skips all
      // twelve characters.
      if (is_hex_escape(text, i + 6, 'C', 'F')) {
        i += 11;
        continue;
      }
      // The replacement is also six characters long, so later positions keep their offsets.
      text.replace(i, 6, "\\uFFFD");
    } else if (is_hex_escape(text, i, 'C', 'F')) {
      // A low escape with no high one before it is lone as well.
      text.replace(i, 6, "\\uFFFD");
    }
  }
  return text;
}

TEST(UrlPatternConformance, WebPlatformTestsData) {
  const std::string path = std::string(ZENTARIO_WPT_DATA_DIR) + "/urlpatterntestdata.json";
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "cannot read " << path;
  std::stringstream text;
  text << file.rdbuf();
  // With exceptions off, a parse error gives a discarded value, which the next check rejects as
  // not an array.
  const json cases = json::parse(replace_lone_surrogates(text.str()), nullptr, false);
  ASSERT_TRUE(cases.is_array() && !cases.empty()) << path << " holds no array of cases";

  // Without a UTS #46 back end (Windows without icu.dll, as under Wine) no
  // non-ASCII domain parses; cases that need one are skipped there only.
  const bool has_idna = domain_to_ascii("caf\xC3\xA9").has_value();
  // The entry is dumped without ASCII escaping, so any byte at or above 0x80 means the case holds
  // non-ASCII text. Invalid UTF-8 is replaced instead of thrown on.
  const auto needs_idna = [](const json& entry) {
    const std::string dumped = entry.dump(-1, ' ', false, json::error_handler_t::replace);
    for (char c : dumped) {
      if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
  };

  int passed = 0;
  int failed = 0;
  int skipped = 0;
  for (const json& entry : cases) {
    if (!entry.is_object()) continue;  // comments
    const std::string name = "pattern " + entry["pattern"].dump() +
                             (entry.contains("inputs") ? " inputs " + entry["inputs"].dump() : "");
    if (skipped_cases().count(entry["pattern"].dump())) {
      ++skipped;
      continue;
    }
    const std::string problems = run_case(entry);
    // A case is skipped for lack of IDNA only if it fails, the back end is missing and it holds
    // non-ASCII text. A passing case still counts as passed.
    if (!problems.empty() && !has_idna && needs_idna(entry)) {
      ++skipped;
      std::cout << "skipped (no IDNA back end): " << name << "\n";
      continue;
    }
    if (problems.empty()) {
      ++passed;
    } else {
      ++failed;
      // ADD_FAILURE records the failure but lets the loop go on, so one run names every failing
      // case.
      ADD_FAILURE() << name << ": " << problems;
    }
  }
  // The totals are printed whether or not any case failed.
  std::cout << "urlpatterntestdata.json: " << passed << " passed, " << failed << " failed, "
            << skipped << " skipped\n";
}

}  // namespace
}  // namespace zentario::url
