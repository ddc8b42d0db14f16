// The host parser of the URL Standard (https://url.spec.whatwg.org/#host-parsing):
// IPv6, IPv4 in all its number forms, opaque hosts and domains.
#include <algorithm>
#include <array>
#include <cstdint>

#include "url/idna.h"
#include "url/url.h"
#include "url/url_parser.h"
#include "url/utf8.h"

namespace zentario::url {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The IPv4 number parser. Values above 2^32 are clamped (they fail later in
// any case), so arbitrarily long inputs cannot overflow.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  constexpr std::uint64_t kClamp = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (char c : input) {
    int digit = -1;
    if (radix == 16) {
      digit = hex_digit(c);
    } else if (c >= '0' && c < '0' + radix) {
      digit = c - '0';
    }
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (value > kClamp) value = kClamp;
  }
  return value;
}

// Splits on '.' without allocating.
template <typename F>
void for_each_label(std::string_view s, F&& f) {
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      f(s.substr(start));
      return;
    }
    f(s.substr(start, dot - start));
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view input) {
  // A trailing dot ends an empty last label, which does not count.
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  bool failed = false;
  for_each_label(input, [&](std::string_view part) {
    if (failed) return;
    if (count == 4) {
      failed = true;
      return;
    }
    const auto n = parse_ipv4_number(part);
    if (!n) {
      failed = true;
      return;
    }
    numbers[count++] = *n;
  });
  if (failed) return std::nullopt;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(p) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(p) != -1 && hex_digit(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at(p) == -1 || !is_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_digit(static_cast<char>(at(p)))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        const auto idx = static_cast<std::size_t>(piece_index);
        address[idx] = static_cast<std::uint16_t>(address[idx] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece_index)],
                address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::optional<Host> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  Host host;
  host.kind = input.empty() ? HostKind::Empty : HostKind::Opaque;
  host.text = percent_encode(input, PercentEncodeSet::C0Control);
  return host;
}

}  // namespace

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const std::uint16_t (&pieces)[8]) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1;
  int best = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    const unsigned v = pieces[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (v >> shift) & 0xF;
      if (d != 0 || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

namespace {

// Domains up to this many bytes go to the UTS #46 back end in one piece.
constexpr std::size_t kIdnaPieceBytes = 256;

// UTS #46 ToASCII of a long domain, in pieces of whole labels: ICU takes time
// quadratic in the number of labels of one call (it rebuilds the whole name
// whenever a label changes length), which a long input must not cost.
// Splitting at ASCII dots changes nothing for the checks that look at one
// label at a time. The Bidi rule looks further: when any label is
// right-to-left, every label must satisfy it. So each piece is also asked with
// a label appended that breaks the rule in a right-to-left domain ("0a": it
// fails only when the piece holds a right-to-left label), and with one that
// makes the domain right-to-left while satisfying the rule itself (U+05D0).
bool to_ascii_in_pieces(std::string_view domain, std::string& result) {
  bool any_right_to_left = false;
  bool all_satisfy_bidi_rule = true;
  std::size_t start = 0;
  while (start <= domain.size()) {
    // The longest run of whole labels within the piece size (at least one label).
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    while (end < domain.size()) {
      const std::size_t next = std::min(domain.find('.', end + 1), domain.size());
      if (next - start > kIdnaPieceBytes) break;
      end = next;
    }
    const std::string_view piece = domain.substr(start, end - start);
    if (start != 0) result.push_back('.');
    if (!piece.empty()) {
      std::string ascii;
      if (idna::to_ascii(piece, ascii) != idna::Status::Ok) return false;
      std::string probe;
      std::string probe_input(piece);
      probe_input += ".0a";
      any_right_to_left =
          any_right_to_left || idna::to_ascii(probe_input, probe) == idna::Status::BidiFailed;
      probe_input.assign(piece);
      probe_input += ".\xD7\x90";  // U+05D0 HEBREW LETTER ALEF
      all_satisfy_bidi_rule =
          all_satisfy_bidi_rule && idna::to_ascii(probe_input, probe) != idna::Status::BidiFailed;
      result += ascii;
    }
    if (any_right_to_left && !all_satisfy_bidi_rule) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (detail::is_ascii(domain)) {
    // An ASCII domain is only lower-cased, as the URL Standard says: its
    // "xn--" labels are taken as they are, without decoding their Punycode.
    result.assign(domain);
    for (char& c : result) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  } else if (domain.size() <= kIdnaPieceBytes) {
    if (idna::to_ascii(domain, result) != idna::Status::Ok) return std::nullopt;
  } else if (!to_ascii_in_pieces(domain, result)) {
    return std::nullopt;
  }
  if (result.empty()) return std::nullopt;
  return result;
}

std::optional<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto pieces = parse_ipv6(input.substr(1, input.size() - 2));
    if (!pieces) return std::nullopt;
    std::uint16_t raw[8];
    for (std::size_t i = 0; i < 8; ++i) raw[i] = (*pieces)[i];
    Host host{HostKind::IPv6, "["};
    host.text += serialize_ipv6(raw);
    host.text.push_back(']');
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);
  if (input.empty()) return std::nullopt;
  // Without '%' the decoding changes nothing for valid UTF-8: skip its copies.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = utf8_decode_lossy(percent_decode(input));
    domain = decoded;
  } else if (detail::valid_utf8_prefix(input) != input.size()) {
    decoded = utf8_decode_lossy(input);
    domain = decoded;
  }
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) {
    const auto ipv4 = parse_ipv4(*ascii);
    if (!ipv4) return std::nullopt;
    return Host{HostKind::IPv4, serialize_ipv4(*ipv4)};
  }
  return Host{HostKind::Domain, std::move(*ascii)};
}

}  // namespace zentario::url
