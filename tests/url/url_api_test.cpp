// The URL library's surface as the other parts call it: parsing against a
// base, origins, "same scheme, host and port", byte-wise percent-decoding,
// lossy UTF-8 decoding and the parser's state override.
#include <gtest/gtest.h>

#include <string>

#include "url/url.h"
#include "url/url_parser.h"

namespace zentario::url {
namespace {

TEST(UrlApi, ParsesAgainstABase) {
  const auto base = Url::parse("https://user:pw@app.example:8443/a/b/c?q=1#frag");
  ASSERT_TRUE(base);
  struct Case {
    const char* input;
    const char* href;  // nullptr: failure
  };
  const Case cases[] = {
      {"d", "https://user:pw@app.example:8443/a/b/d"},
      {"../d", "https://user:pw@app.example:8443/a/d"},
      {"../../../../d", "https://user:pw@app.example:8443/d"},
      {"?x", "https://user:pw@app.example:8443/a/b/c?x"},
      {"#y", "https://user:pw@app.example:8443/a/b/c?q=1#y"},
      {"", "https://user:pw@app.example:8443/a/b/c?q=1"},
      {"//other.example/p", "https://other.example/p"},
      {"\\\\other.example\\p", "https://other.example/p"},
      {"/%2e%2E/x", "https://user:pw@app.example:8443/x"},
      {"http:relative", "http://relative/"},
      {"https:relative", "https://user:pw@app.example:8443/a/b/relative"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"https://[::1", nullptr},
      {"https://exa mple.com/", nullptr},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse(c.input, &*base);
    if (c.href == nullptr) {
      EXPECT_FALSE(url) << c.input << " gave " << url->href();
    } else {
      ASSERT_TRUE(url) << c.input;
      EXPECT_EQ(url->href(), c.href) << c.input;
    }
  }
  // A base that does not parse makes every input fail, as new URL(input, base) throws.
  EXPECT_FALSE(Url::parse("/path", std::string_view("not a url")));
  EXPECT_TRUE(Url::parse("https://a.example/", std::string_view("https://b.example/")));
  // A base with an opaque path takes only fragments.
  EXPECT_FALSE(Url::parse("x", std::string_view("mailto:a@b")));
  EXPECT_EQ(Url::parse("#x", std::string_view("mailto:a@b"))->href(), "mailto:a@b#x");
}

TEST(UrlApi, ComponentsOfAParsedUrl) {
  const auto url = Url::parse("HTTPS://Us%65r:p@ss@EXAMPLE.com:443/%7e/./x/../y?a=b c#f g");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "Us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->host_kind(), HostKind::Domain);
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), std::nullopt);  // the default port is dropped
  EXPECT_EQ(url->path(), "/%7e/y");
  EXPECT_EQ(url->query(), "a=b%20c");
  EXPECT_EQ(url->fragment(), "f%20g");
  EXPECT_EQ(url->href(), "https://Us%65r:p%40ss@example.com/%7e/y?a=b%20c#f%20g");

  const auto ipv6 = Url::parse("http://[0:0:0:0:0:ffff:7f00:1]:8080/");
  ASSERT_TRUE(ipv6);
  EXPECT_EQ(ipv6->host_kind(), HostKind::IPv6);
  EXPECT_EQ(ipv6->host(), "[::ffff:7f00:1]");
  EXPECT_EQ(ipv6->hostname(), "[::ffff:7f00:1]");
  EXPECT_EQ(ipv6->js_host(), "[::ffff:7f00:1]:8080");
  EXPECT_EQ(ipv6->port(), 8080);

  const auto ipv4 = Url::parse("http://0x7f.1/");
  ASSERT_TRUE(ipv4);
  EXPECT_EQ(ipv4->host_kind(), HostKind::IPv4);
  EXPECT_EQ(ipv4->host(), "127.0.0.1");

  const auto opaque = Url::parse("tel:+1-555-0100");
  ASSERT_TRUE(opaque);
  EXPECT_TRUE(opaque->has_opaque_path());
  EXPECT_EQ(opaque->host_kind(), HostKind::None);
  EXPECT_EQ(opaque->pathname(), "+1-555-0100");
}

TEST(UrlApi, Origins) {
  struct Case {
    const char* input;
    const char* origin;
  };
  const Case cases[] = {
      {"https://app.example/x", "https://app.example"},
      {"https://app.example:443/x", "https://app.example"},
      {"http://app.example:8080/x", "http://app.example:8080"},
      {"HTTP://User:Pw@APP.example./", "http://app.example."},
      {"ws://[::1]:80/", "ws://[::1]"},
      {"ftp://files.example/", "ftp://files.example"},
      {"blob:https://app.example:8443/0f1e-uuid", "https://app.example:8443"},
      {"blob:http://app.example/uuid", "http://app.example"},
      {"blob:ftp://files.example/uuid", "null"},
      {"blob:file:///tmp/x", "null"},
      {"blob:not-a-url", "null"},
      {"blob:blob:https://app.example/uuid", "null"},
      {"file:///etc/passwd", "null"},
      {"data:text/html,hi", "null"},
      {"about:blank", "null"},
      {"zentario://localhost/x", "null"},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
  }
}

TEST(UrlApi, SameSchemeHostPort) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"https://app.example/a", "https://app.example:443/b?c#d", true},
      {"https://user@app.example/", "https://app.example/", true},  // credentials take no part
      {"https://APP.example/", "https://app.example/", true},
      {"https://app.example/", "http://app.example/", false},
      {"https://app.example/", "https://app.example:8443/", false},
      {"https://app.example/", "https://app.example./", false},  // trailing dot: another host
      {"https://app.example/", "https://www.app.example/", false},
      {"http://127.0.0.1/", "http://0x7f000001/", true},  // same address in another form
      {"http://[::1]/", "http://[0::1]/", true},
      {"file:///a", "file:///b", true},
      {"file://host/a", "file:///a", false},
      {"mailto:a@example.com", "mailto:b@example.com", true},  // both without host
  };
  for (const auto& c : cases) {
    const auto a = Url::parse(c.a);
    const auto b = Url::parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(a->same_scheme_host_port(*b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(b->same_scheme_host_port(*a), c.same) << c.b << " vs " << c.a;
  }
}

TEST(UrlApi, PercentDecodeWorksOnBytes) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"a%20b", "a b"},
      {"%41%4a%4A", "AJJ"},
      {"100%", "100%"},      // '%' at the end stays
      {"%4", "%4"},          // one digit stays
      {"%zz%4g", "%zz%4g"},  // not hex digits
      {"%%41", "%A"},        // only the second '%' starts an escape
      {"%2541", "%41"},      // decoded once, not twice
      {"a+b", "a+b"},        // '+' is not a space here
      {"%00%ff%FE", std::string("\0\xff\xfe", 3)},
      {"%C3%A9", "\xc3\xa9"},  // bytes, not checked as UTF-8
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.input), c.output) << c.input;
}

TEST(UrlApi, LossyUtf8DecodingReplacesMaximalSubparts) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"\xff", fffd},
      {"a\x80"
       "b",
       "a" + fffd + "b"},
      {"\xe2\x82", fffd},  // truncated sequence: one replacement
      {"\xe2\x82x", fffd + "x"},
      {"\xf0\x9f\x98", fffd},                           // truncated 4-byte sequence
      {"\xed\xa0\x80", fffd + fffd + fffd},             // surrogate: ED then two stray bytes
      {"\xc0\xaf", fffd + fffd},                        // overlong: lead byte never valid
      {"\xe0\x80\xaf", fffd + fffd + fffd},             // overlong three-byte form
      {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_decode_lossy(c.input), c.output) << ::testing::PrintToString(c.input);

  // The parser sees the decoded text: invalid bytes end up as %EF%BF%BD.
  const auto url = Url::parse(std::string("https://example.com/\xff?\xc3#\xe2\x82"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://example.com/%EF%BF%BD?%EF%BF%BD#%EF%BF%BD");
}

// Long non-ASCII domains reach UTS #46 in pieces; the answers must be those of
// the whole domain, including the Bidi rule that spans labels.
TEST(UrlApi, LongInternationalDomains) {
  if (!Url::parse("https://b\xc3\xbc.de/")) GTEST_SKIP() << "no UTS #46 back end on this system";
  const auto repeat = [](const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
  };
  const std::string many = repeat(
      "b\xc3\xbc"
      "cher.",
      80);  // "bücher." x 80
  const std::string many_ascii = repeat("xn--bcher-kva.", 80);
  const std::string alef = "\xd7\x90";  // U+05D0, a right-to-left label
  struct Case {
    std::string host;
    std::optional<std::string> hostname;  // nullopt: failure
  };
  const Case cases[] = {
      {many + "de", many_ascii + "de"},
      {many + "de.", many_ascii + "de."},
      {many + alef, many_ascii + "xn--4db"},
      // No right-to-left label: a leading digit is fine.
      {"0a." + many + "de", "0a." + many_ascii + "de"},
      // A label starting with a digit breaks the Bidi rule once any label is
      // right-to-left, however far apart the two are.
      {"0a." + many + alef, std::nullopt},
      {alef + "." + many + "0a", std::nullopt},
      // A joiner out of context fails wherever it is.
      {many + "a\xe2\x80\x8d"
              "b",
       std::nullopt},
      {"a\xe2\x80\x8d"
       "b." +
           many + "de",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse("https://" + c.host + "/");
    const std::string label = c.host.substr(0, 40) + "...";
    if (!c.hostname) {
      EXPECT_FALSE(url) << label;
    } else {
      ASSERT_TRUE(url) << label;
      EXPECT_EQ(url->hostname(), *c.hostname) << label;
    }
  }
}

// URL Pattern canonicalisation runs single states of the parser on a record.
// The input is checked for bytes that need preparing several at a time: a
// tab, newline or non-ASCII byte must be found wherever it falls in a block.
TEST(UrlApi, TabsNewlinesAndNonAsciiAnywhereInTheInput) {
  const std::string plain = "https://example.com/abcdefghijklmnop?q=rstuvwxyz";
  struct Case {
    const char* inserted;
    const char* expected_in_href;  // what the inserted bytes become
  };
  const Case cases[] = {{"\t", ""}, {"\n", ""}, {"\r", ""}, {"\xC3\xA9", "%C3%A9"}};
  // From just after the host on, so that the insertion lands in the path or query.
  const std::size_t first = std::string("https://example.com/").size();
  for (const Case& c : cases) {
    for (std::size_t at = first; at <= plain.size(); ++at) {
      std::string input = plain;
      input.insert(at, c.inserted);
      std::string expected = plain;
      expected.insert(at, c.expected_in_href);
      const auto url = Url::parse(input);
      ASSERT_TRUE(url) << "inserted at " << at;
      EXPECT_EQ(url->href(), expected) << "inserted at " << at;
    }
  }
}

TEST(UrlApi, StateOverride) {
  UrlRecord url = *basic_url_parse("https://example.com:8443/a?b#c");
  struct Case {
    const char* input;
    State state;
    bool ok;
    const char* href;
  };
  const Case cases[] = {
      {"http:", State::SchemeStart, true, "http://example.com:8443/a?b#c"},
      {"mailto:", State::SchemeStart, true,
       "https://example.com:8443/a?b#c"},  // special to non-special: unchanged
      {"1http:", State::SchemeStart, false, "https://example.com:8443/a?b#c"},
      {"443", State::Port, true, "https://example.com/a?b#c"},  // default port dropped
      {"8080abc", State::Port, true, "https://example.com:8080/a?b#c"},
      {"99999", State::Port, false, "https://example.com:8443/a?b#c"},
      {"other.example:1234", State::Host, true, "https://other.example:1234/a?b#c"},
      {"other.example:1234", State::Hostname, false, "https://example.com:8443/a?b#c"},
      {"EXAMPLE.org/ignored", State::Hostname, true, "https://example.org:8443/a?b#c"},
      {"x y/../z", State::PathStart, true, "https://example.com:8443/z?b#c"},
      {"a b#c", State::Query, true, "https://example.com:8443/a?a%20b%23c#c"},
      {"a b#c", State::Fragment, true, "https://example.com:8443/a?b#a%20b#c"},
  };
  for (const auto& c : cases) {
    UrlRecord copy = url;
    if (c.state == State::PathStart) copy.path.clear();
    if (c.state == State::Query) copy.query = "";
    if (c.state == State::Fragment) copy.fragment = "";
    EXPECT_EQ(basic_url_parse(c.input, copy, c.state), c.ok) << c.input;
    EXPECT_EQ(copy.serialize(), c.href) << c.input;
  }
}

}  // namespace
}  // namespace zentario::url
