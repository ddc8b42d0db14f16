// zentario-urltool: reads one JSON object per line from standard input,
// {"input": "...", "base": "..."} (base optional), and prints one JSON object
// per line: the members of JavaScript's URL object for new URL(input, base),
// or {"failure": true}.
//
//   zentario-urltool < requests.jsonl
//   zentario-urltool --pattern PATTERN < requests.jsonl   (URL pattern mode)
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "url/remote_pattern.h"
#include "url/url.h"
#include "url/url_pattern.h"

namespace {

using nlohmann::json;
using Answer = nlohmann::ordered_json;  // members in the URL object's order
using zentario::url::Url;

// The answer for one request line.
using Answerer = std::function<Answer(const json& request)>;

std::optional<std::string> optional_string(const json& request, const char* key) {
  const auto it = request.find(key);
  if (it == request.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

// new URL(input, base), member by member.
Answer parse_answer(const json& request) {
  const std::string input = request.at("input").get<std::string>();
  const auto base = optional_string(request, "base");
  const auto url = base ? Url::parse(input, std::string_view(*base)) : Url::parse(input);
  if (!url) return Answer{{"failure", true}};
  return Answer{
      {"href", url->href()},         {"protocol", url->protocol()}, {"username", url->username()},
      {"password", url->password()}, {"host", url->js_host()},      {"hostname", url->hostname()},
      {"port", url->js_port()},      {"pathname", url->pathname()}, {"search", url->search()},
      {"hash", url->hash()},         {"origin", url->origin()},
  };
}

// Whether the remote pattern (constructor string with the access list's
// defaults) matches new URL(input, base); compile and match errors as
// {"error": ...}.
Answerer pattern_answerer(std::string_view pattern_text) {
  auto compiled = zentario::url::compile_remote_pattern(pattern_text);
  if (!compiled) {
    return [message = compiled.error()](const json&) { return Answer{{"error", message}}; };
  }
  return [pattern = std::move(compiled.value())](const json& request) {
    const std::string input = request.at("input").get<std::string>();
    const auto base = optional_string(request, "base");
    const auto matched = pattern.test(zentario::url::UrlPatternInput(
        input, base ? std::optional<std::string_view>(*base) : std::nullopt));
    if (!matched) return Answer{{"error", matched.error()}};
    return Answer{{"match", matched.value()}};
  };
}

int usage() {
  std::cerr
      << "usage: zentario-urltool [--pattern PATTERN] < lines of {\"input\": ..., \"base\": ...}\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Answerer answer = parse_answer;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--pattern" && i + 1 < argc) {
      answer = pattern_answerer(argv[++i]);
      continue;
    }
    return usage();
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    Answer out;
    try {
      out = answer(json::parse(line));
    } catch (const json::exception& e) {
      out = Answer{{"error", std::string("bad request line: ") + e.what()}};
    }
    std::cout << out.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  }
  return 0;
}
