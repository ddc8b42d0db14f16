// The percent-encode sets and percent-encoding/decoding of the URL Standard
// (https://url.spec.whatwg.org/#percent-encoded-bytes).
#include <array>
#include <cstdint>

#include "url/url.h"
#include "url/url_parser.h"

namespace zentario::url {
namespace {

// Number of percent-encode sets. Each set gets one bit of a uint8_t, so the table holds at most
// eight, and the sets are taken to be the enum values 0 to kSetCount - 1.
constexpr int kSetCount = 8;

// Membership for a byte below 0x80. Control bytes below 0x20 and DEL are in every set. The switch
// adds each set's printable characters, so the space, for example, is in every set but C0Control.
bool in_set_ascii(unsigned char c, PercentEncodeSet set) {
  if (c < 0x20 || c == 0x7F) return true;
  const auto is_any = [c](std::string_view chars) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
  };
  switch (set) {
    case PercentEncodeSet::C0Control:
      return false;
    case PercentEncodeSet::Fragment:
      return is_any(" \"<>`");
    case PercentEncodeSet::Query:
      return is_any(" \"#<>");
    case PercentEncodeSet::SpecialQuery:
      return is_any(" \"#<>'");
    case PercentEncodeSet::Path:
      return is_any(" \"#<>?^`{}");
    case PercentEncodeSet::Userinfo:
      return is_any(" \"#<>?^`{}/:;=@[\\]|");
    case PercentEncodeSet::Component:
      return is_any(" \"#<>?^`{}/:;=@[\\]|$%&+,");
    case PercentEncodeSet::FormUrlencoded:
      return is_any(" \"#<>?^`{}/:;=@[\\]|$%&+,!'()~");
  }
  return false;
}

// One bit per set for each ASCII byte; bytes >= 0x80 are in every set.
struct SetTable {
  std::array<std::uint8_t, 128> bits{};
  // Built once. Each of the 128 bytes is tested against every set, and bit s is set when the byte
  // belongs to set s. Example: '#' gets the bits of Query, SpecialQuery, Path, Userinfo, Component
  // and FormUrlencoded, but not those of C0Control or Fragment.
  SetTable() {
    for (unsigned c = 0; c < 128; ++c) {
      for (int s = 0; s < kSetCount; ++s) {
        if (in_set_ascii(static_cast<unsigned char>(c), static_cast<PercentEncodeSet>(s))) {
          bits[c] = static_cast<std::uint8_t>(bits[c] | (1u << s));
        }
      }
    }
  }
};

// A function-local static, so the table is built on first use and initialised only once, even with
// several threads.
const SetTable& table() {
  static const SetTable t;
  return t;
}

constexpr char kHex[] = "0123456789ABCDEF";

// The value of one hex digit in either case, or -1 for anything else.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool in_percent_encode_set(unsigned char c, PercentEncodeSet set) {
  // Bytes of multi-byte UTF-8 sequences lie outside the table and are always encoded.
  if (c >= 0x80) return true;
  return (table().bits[c] >> static_cast<int>(set)) & 1u;
}

// Copies each run of bytes that needs no encoding in one append, with `run` marking where the
// pending run starts. Example with the Path set and input "a b": at ' ' it appends "a", writes
// "%20" and moves run past the space. The final append adds "b", giving "a%20b", or "a+b" with
// space_as_plus.
void percent_encode_append(std::string& out, std::string_view input, PercentEncodeSet set,
                           bool space_as_plus) {
  const auto& bits = table().bits;
  const unsigned mask = 1u << static_cast<int>(set);
  std::size_t run = 0;  // start of the current run of bytes copied unchanged
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c < 0x80 && !(bits[c] & mask)) continue;
    out.append(input.substr(run, i - run));
    run = i + 1;
    if (space_as_plus && c == ' ') {
      out.push_back('+');
      continue;
    }
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
  }
  out.append(input.substr(run));
}

std::string percent_encode(std::string_view input, PercentEncodeSet set, bool space_as_plus) {
  std::string out;
  out.reserve(input.size());
  percent_encode_append(out, input, set, space_as_plus);
  return out;
}

// A '%' needs two more bytes after it. In "%4" or "%zz" the '%' and what follows are copied
// unchanged, while "%41" becomes "A".
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size()) {
      const int hi = hex_value(input[i + 1]);
      const int lo = hex_value(input[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

}  // namespace zentario::url
