/*
 * Compiles URL-pattern regular expressions with PCRE2 and runs them against component text.
 * compile builds one immutable Compiled that holds the code together with a match context carrying
 * the work limits, and every copy of the resulting PatternRegex shares it through a shared_ptr.
 * exec and test each create their own match data on every call, so concurrent matches on one
 * PatternRegex do not share match data. exec copies out the text of each capture group, while test
 * asks only whether there is a match; both turn a PCRE2 error code into a message through
 * error_text.
 */
#include "url/pattern_regex.h"

// Must be defined before pcre2.h is included, so that the unsuffixed names such as pcre2_compile
// resolve to the 8-bit (UTF-8) API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>

namespace zentario::url {
namespace {

// Work limits for one match. URL components are short; these leave room for
// any sane pattern and stop catastrophic backtracking long before it hurts.
constexpr std::uint32_t kMatchLimit = 200'000;
// Limits how deeply backtracking may nest within one match.
constexpr std::uint32_t kDepthLimit = 5'000;
// PCRE2 counts the heap limit in kibibytes, so 16 * 1024 allows 16 MiB of backtracking memory for
// each match.
constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

// These deleters let each unique_ptr free its PCRE2 object with the matching free function,
// including on the early error returns.
struct CodeDeleter {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};

std::string error_text(int code) {
  PCRE2_UCHAR buffer[256];
  // A negative result means the code is unknown or the buffer is too small; the number itself is
  // then reported. Otherwise n is the message length without its terminator.
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

}  // namespace

// The match context travels with the code, so every copy that shares them applies the same limits.
struct PatternRegex::Compiled {
  std::unique_ptr<pcre2_code, CodeDeleter> code;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> match_context;
};

Expected<PatternRegex> PatternRegex::compile(std::string_view source, bool ignore_case) {
  // The compile context is needed only while compiling, so it is freed when compile returns; the
  // match context is kept.
  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  if (!context) return make_error("out of memory compiling a regular expression");
  // JavaScript's escapes \uXXXX, \u{X...} and \xXX; no \C, which could split
  // a UTF-8 sequence.
  pcre2_set_compile_extra_options(context.get(), PCRE2_EXTRA_ALT_BSUX);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);

  std::uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY |
                          PCRE2_NEVER_BACKSLASH_C | PCRE2_MATCH_INVALID_UTF |
                          PCRE2_ALLOW_EMPTY_CLASS;  // "[^]" is any character, as in JS
  if (ignore_case) options |= PCRE2_CASELESS;

  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // On any failing return below, the partly filled Compiled is freed along with its unique_ptrs.
  auto compiled = std::make_shared<Compiled>();
  compiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                     options, &error_code, &error_offset, context.get()));
  if (!compiled->code) {
    return make_error("invalid regular expression at offset " + std::to_string(error_offset) +
                      ": " + error_text(error_code));
  }
  compiled->match_context.reset(pcre2_match_context_create(nullptr));
  if (!compiled->match_context) return make_error("out of memory compiling a regular expression");
  pcre2_set_match_limit(compiled->match_context.get(), kMatchLimit);
  pcre2_set_depth_limit(compiled->match_context.get(), kDepthLimit);
  pcre2_set_heap_limit(compiled->match_context.get(), kHeapLimitKiB);

  std::uint32_t captures = 0;
  // The count is the number of the highest group, not counting lookarounds or "(?:". For example,
  // "(a)(?:b)(c)" gives 2, and exec sizes Captures from it.
  pcre2_pattern_info(compiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  return PatternRegex(std::move(compiled), captures);
}

Expected<std::optional<PatternRegex::Captures>> PatternRegex::exec(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(compiled_->code.get(), nullptr));
  if (!data) return make_error("out of memory matching a regular expression");
  const int rc = pcre2_match(compiled_->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), 0, 0, data.get(), compiled_->match_context.get());
  if (rc == PCRE2_ERROR_NOMATCH) return std::optional<Captures>();
  if (rc < 0) return make_error("regular expression match failed: " + error_text(rc));

  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  // Every slot starts as nullopt, and groups that did not take part stay that way.
  Captures captures(capture_count_);
  // rc is one more than the highest group that matched; later ones did not.
  for (std::size_t group = 1; group <= capture_count_ && group < static_cast<std::size_t>(rc);
       ++group) {
    const PCRE2_SIZE start = ovector[2 * group];
    const PCRE2_SIZE end = ovector[2 * group + 1];
    // In "(a)|(b)" matched on "b", rc is 3 and group 1 is PCRE2_UNSET, so the result is {nullopt,
    // "b"}.
    if (start == PCRE2_UNSET) continue;
    captures[group - 1] = std::string(subject.substr(start, end - start));
  }
  return std::optional<Captures>(std::move(captures));
}

Expected<bool> PatternRegex::test(std::string_view subject) const {
  // A single offset pair is enough, since test reads no capture positions.
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create(1, nullptr));
  if (!data) return make_error("out of memory matching a regular expression");
  const int rc = pcre2_match(compiled_->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), 0, 0, data.get(), compiled_->match_context.get());
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) return make_error("regular expression match failed: " + error_text(rc));
  return true;
}

}  // namespace zentario::url
