// The navigation policy on the addresses a page can produce, including the
// tricks that try to get a foreign page shown inside the window. Each address
// goes through the URL parser first, as the engine host does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/build_settings.h"
#include "navigation/desktop_bridge_script.h"
#include "navigation/hand_off.h"
#include "navigation/navigation_policy.h"
#include "url/idna.h"

namespace zentario::navigation {
namespace {

using host::NavigationDecision;

constexpr const char* kAllow = "<allow>";  // expected: allowed, nothing handed on
constexpr const char* kNothing = "";       // expected: cancelled, nothing handed on

struct Case {
  std::string address;
  std::string expected;  // kAllow, kNothing, or the address handed on
};

const NavigationPolicy& policy() {
  static const NavigationPolicy instance(*url::Url::parse("https://app.zentario.ai/"),
                                         ".supabase.co");
  return instance;
}

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const std::string shown = c.address.size() > 120 ? c.address.substr(0, 120) + "..." : c.address;
    const auto target = url::Url::parse(c.address);
    // Without a UTS #46 back end (Wine has no icu.dll) a non-ASCII host can't
    // parse; the policy never sees such an address there.
    const bool non_ascii = std::any_of(c.address.begin(), c.address.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= 0x80;
    });
    if (!target && non_ascii && !url::idna::available()) continue;
    ASSERT_TRUE(target) << shown << " does not parse";
    const auto verdict = policy().decide(*target);
    if (c.expected == kAllow) {
      EXPECT_EQ(verdict.decision, NavigationDecision::Allow) << shown;
      EXPECT_EQ(verdict.hand_off, "") << shown;
    } else {
      EXPECT_EQ(verdict.decision, NavigationDecision::Cancel) << shown;
      EXPECT_EQ(verdict.hand_off, c.expected) << shown;
    }
  }
}

TEST(NavigationPolicy, ApplicationHostOverHttpsStays) {
  check({
      {"https://app.zentario.ai/", kAllow},
      {"https://app.zentario.ai/chat/42?tab=files#message-7", kAllow},
      {"https://app.zentario.ai:8443/", kAllow},  // the port takes no part
      {"https://someone:secret@app.zentario.ai/", kAllow},
      {"HTTPS://APP.Zentario.AI/", kAllow},
      {"https://\xef\xbd\x81pp.zentario.ai/", kAllow},  // full-width "a" maps to "a"
      {"https://app%2Ezentario%2eai/", kAllow},         // the host is percent-decoded
      {"https:\\\\app.zentario.ai\\settings", kAllow},  // backslashes are slashes
      {"https://app.zen\ttario.ai/\n", kAllow},         // tabs and newlines are dropped
      {" https://app.zentario.ai/ ", kAllow},
      {"https://app.zentario.ai/" + std::string(1 << 20, 'a'), kAllow},
  });
}

TEST(NavigationPolicy, OtherHostsAndSchemesLeaveTheWindow) {
  check({
      // http on the application host is handed to the browser.
      {"http://app.zentario.ai/", "http://app.zentario.ai/"},
      {"https://evil.example/", "https://evil.example/"},
      // The application host as user information: the host is evil.example.
      {"https://app.zentario.ai@evil.example/", "https://app.zentario.ai@evil.example/"},
      {"https://app.zentario.ai:443@evil.example/", "https://app.zentario.ai:443@evil.example/"},
      {"https://app.zentario.ai%2F@evil.example/", "https://app.zentario.ai%2F@evil.example/"},
      {"https://app.zentario.ai.evil.example/", "https://app.zentario.ai.evil.example/"},
      {"https://evil-app.zentario.ai/", "https://evil-app.zentario.ai/"},
      {"https://www.app.zentario.ai/", "https://www.app.zentario.ai/"},
      {"https://zentario.ai/", "https://zentario.ai/"},
      // A trailing dot makes another host.
      {"https://app.zentario.ai./", "https://app.zentario.ai./"},
      {"https://evil.example\\@app.zentario.ai/", "https://evil.example/@app.zentario.ai/"},
      // IP addresses never match, in whatever form they are written.
      {"https://127.0.0.1/", "https://127.0.0.1/"},
      {"https://0x7f.0.0.1/", "https://127.0.0.1/"},
      {"https://0177.1/", "https://127.0.0.1/"},
      {"https://2130706433/", "https://127.0.0.1/"},
      {"https://[::1]/", "https://[::1]/"},
      {"https://[0:0::FFFF:7f00:1]:8443/", "https://[::ffff:7f00:1]:8443/"},
      // The four schemes that may leave; any other is only cancelled.
      {"mailto:support@zentario.ai", "mailto:support@zentario.ai"},
      {"tel:+1-555-0100", "tel:+1-555-0100"},
      {"MAILTO:Support@Zentario.AI?subject=Hi There",
       "mailto:Support@Zentario.AI?subject=Hi%20There"},
      {"javascript:alert(document.cookie)", kNothing},
      {"file:///etc/passwd", kNothing},
      {"ftp://app.zentario.ai/", kNothing},
      {"wss://app.zentario.ai/socket", kNothing},
      {"zentario://localhost/x", kNothing},
      {"ipc://localhost/plugin%3Aopener%7Copen_url", kNothing},
      {"intent://evil.example#Intent;scheme=https;end", kNothing},
      {"https://" + std::string(100000, 'a') + ".evil.example/",
       "https://" + std::string(100000, 'a') + ".evil.example/"},
  });
}

TEST(NavigationPolicy, SupabaseProjectHostsStay) {
  check({
      {"https://abcdefghijklmnop.supabase.co/auth/v1/authorize?provider=github", kAllow},
      {"https://a.b.supabase.co/", kAllow},
      {"https://PROJECT.Supabase.CO:443/", kAllow},
      {"https://" + std::string(5000, 'p') + ".supabase.co/", kAllow},
      // The suffix counts only with its leading dot and only at the end.
      {"https://supabase.co/", "https://supabase.co/"},
      {"https://evilsupabase.co/", "https://evilsupabase.co/"},
      {"https://supabase.co.evil.example/", "https://supabase.co.evil.example/"},
      {"https://project.supabase.co.evil.example/", "https://project.supabase.co.evil.example/"},
      {"https://project.supabase.com/", "https://project.supabase.com/"},
      {"https://project.supabase.co./", "https://project.supabase.co./"},
      {"https://project%2Esupabase%2Eco.evil.example/",
       "https://project.supabase.co.evil.example/"},
      {"https://.supabase.co/", "https://.supabase.co/"},  // no label before the suffix
      {"https://a..supabase.co/", "https://a..supabase.co/"},
      {"http://project.supabase.co/", "http://project.supabase.co/"},
      {"https://project.supabase.co@evil.example/", "https://project.supabase.co@evil.example/"},
  });
}

TEST(NavigationPolicy, InPageContentStays) {
  check({
      {"about:blank", kAllow},
      {"about:srcdoc", kAllow},
      {"ABOUT:blank", kAllow},
      {"blob:https://app.zentario.ai/7c3a9f0e-1b2d-4e5f-8a9b-0c1d2e3f4a5b", kAllow},
      {"blob:https://evil.example/uuid", kAllow},
      {"data:text/html,<h1>hello</h1>", kAllow},
      {"data:,", kAllow},
  });
}

TEST(NavigationPolicy, ExternalOpenRequestsHandTheirTargetOn) {
  check({
      {"zentario-open:tel%3A%2B1%20555", "tel:+1%20555"},
      {"ZENTARIO-OPEN:https%3A%2F%2Fevil.example%2F", "https://evil.example/"},
      {"Zentario-Open:mailto%3Aa%40b.example", "mailto:a@b.example"},
      // Even the application's own address leaves when the page asks for it.
      {"zentario-open:https%3A%2F%2Fapp.zentario.ai%2F", "https://app.zentario.ai/"},
      // The prefix is removed as often as it repeats.
      {"zentario-open:zentario-open:zentario-open:https%3A%2F%2Fx.example%2F",
       "https://x.example/"},
      {"zentario-open:zentario-open%3Ahttps%3A%2F%2Fx.example%2F", kNothing},
      // Malformed escapes stay as written; none of these parse.
      {"zentario-open:%zz", kNothing},
      {"zentario-open:%4", kNothing},
      {"zentario-open:%", kNothing},
      {"zentario-open:", kNothing},
      // Decoded once: a twice-encoded target keeps one level of encoding.
      {"zentario-open:https%253A%252F%252Fx.example%252F", kNothing},
      {"zentario-open:https%3A%2F%2Fx.example%2Fa%2520b", "https://x.example/a%20b"},
      // "+" is not a space.
      {"zentario-open:https%3A%2F%2Fx.example%2F%3Fq%3Da+b", "https://x.example/?q=a+b"},
      // Targets of other schemes open nothing.
      {"zentario-open:javascript%3Aalert(1)", kNothing},
      {"zentario-open:file%3A%2F%2F%2Fetc%2Fpasswd", kNothing},
      {"zentario-open:data%3Atext%2Fhtml%2C%3Cscript%3E", kNothing},
      {"zentario-open:zentario-open%3Atel%3A1", kNothing},
      {"zentario-open:%2F%2Fevil.example%2F", kNothing},  // relative: no base
      // Invalid UTF-8 becomes U+FFFD; the target is handed on as the parser
      // serialises it, never as the page wrote it.
      {"zentario-open:https%3A%2F%2Fx.example%2F%FF%E2%82", "https://x.example/%EF%BF%BD%EF%BF%BD"},
      {"zentario-open:https%3A%2F%2Fx.example%2F%C3%A9", "https://x.example/%C3%A9"},
      {"zentario-open:%20https%3A%2F%2Fx.example%2F", "https://x.example/"},
      {"zentario-open:https%3A%2F%2Fx.exa%09mple%2F", "https://x.example/"},
      // A request with an authority is still a request; its rest does not parse.
      {"zentario-open://evil.example/", kNothing},
  });
}

// The right-click menu's "Open Link in New Window": the address goes where
// a link asking for a new window goes, the application's own included.
TEST(NavigationPolicy, NewWindowAddressesLeaveTheWindowLikeANewTabLink) {
  const struct {
    const char* address;
    const char* expected;
  } cases[] = {
      {"https://app.zentario.ai/chat/1", "https://app.zentario.ai/chat/1"},
      {"https://other.example/a b", "https://other.example/a%20b"},
      {"mailto:a@b.example", "mailto:a@b.example"},
      {"javascript:alert(1)", kNothing},
      {"blob:https://app.zentario.ai/5f0c", kNothing},
      {"data:image/png;base64,AAAA", kNothing},
      {"file:///etc/passwd", kNothing},
      {"zentario-open:https%3A%2F%2Fx.example%2F", kNothing},
      {"/relative", kNothing},
      {"", kNothing},
  };
  for (const auto& c : cases) {
    const auto verdict = policy().decide_new_window(c.address);
    EXPECT_EQ(verdict.decision, NavigationDecision::Cancel) << c.address;
    EXPECT_EQ(verdict.hand_off, c.expected) << c.address;
  }
}

// A handler's command line gets the address as one argument, whatever the
// page put into it: quotes, spaces and control characters that the
// serialisation keeps (opaque paths keep them) are percent-encoded.
TEST(NavigationPolicy, HandsOnAddressesAsOneCommandLineArgument) {
  check({
      {"zentario-open:https%3A%2F%2Fx.example%2F%22%20--flag", "https://x.example/%22%20--flag"},
      {"zentario-open:https%3A%2F%2Fx.example%2F%3Fq%3D%22%20-x%22%23%22f%22",
       "https://x.example/?q=%22%20-x%22#%22f%22"},
      {"zentario-open:mailto%3A%22a%20b%22%40x.example", "mailto:%22a%20b%22@x.example"},
      {"zentario-open:mailto%3Aa%40x.example%22%20%2Fflag", "mailto:a@x.example%22%20/flag"},
      {"zentario-open:tel%3A1%22%20--x%01%7F", "tel:1%22%20--x%01%7F"},
      {"zentario-open:mailto%3Aa%40x.example%3Fsubject%3D%22hi%22",
       "mailto:a@x.example?subject=%22hi%22"},
      {"zentario-open:https%3A%2F%2Fa%22b.example%2F", "https://a%22b.example/"},
      {"mailto:\"a b\"@x.example", "mailto:%22a%20b%22@x.example"},
      {"tel:+1 555\x7f", "tel:+1%20555%7F"},
      {"https://x.example/\"", "https://x.example/%22"},
      {"https://user\"name@x.example/", "https://user%22name@x.example/"},
  });
}

TEST(NavigationPolicy, HandOffSchemesAreOneList) {
  EXPECT_EQ(hand_off_schemes_json(), R"(["http:","https:","mailto:","tel:"])");
  for (const auto scheme : navigation::kHandOffSchemes) {
    EXPECT_TRUE(navigation::is_hand_off_scheme(scheme));
  }
  EXPECT_FALSE(navigation::is_hand_off_scheme("javascript"));
  EXPECT_FALSE(navigation::is_hand_off_scheme("HTTP"));  // parsed schemes are lower case
  // The window's script gets the same list, and nothing left unfilled.
  const std::string script = navigation::desktop_bridge_script();
  EXPECT_NE(script.find("= " + hand_off_schemes_json() + ";"), std::string::npos);
  EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos);
}

TEST(NavigationPolicy, DecodesRequestTargetsByteWise) {
  struct DecodeCase {
    std::string text;
    std::string target;
  };
  const DecodeCase cases[] = {
      {"zentario-open:a%20b", "a b"},
      {"zentario-open:%41%4a%4A", "AJJ"},
      {"zentario-open:100%", "100%"},
      {"zentario-open:%%41", "%A"},
      {"zentario-open:%ZZ%4", "%ZZ%4"},
      {"zentario-open:%ED%A0%80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate's bytes
      {"zentario-open:%F0%9F%98%80", "\xf0\x9f\x98\x80"},
      {"zentario-open:zentario-open:x", "x"},
      {"zentario-open:ZENTARIO-OPEN:x", "ZENTARIO-OPEN:x"},  // only the exact prefix repeats
  };
  for (const auto& c : cases) EXPECT_EQ(external_open_target(c.text), c.target) << c.text;
}

// Address text that does not parse never reaches the policy: the engine host
// allows it, and the engine refuses to load it on its own.
TEST(NavigationPolicy, TricksThatDoNotParseAtAll) {
  const char* inputs[] = {
      "https://evil.example%2F.app.zentario.ai/",  // a decoded "/" is forbidden in a host
      "https://app.zentario.ai:99999/",
      "https://[::1/",
      "https://exa mple.com/",
      "https://",
      "https://%00app.zentario.ai/",
  };
  for (const char* input : inputs) EXPECT_FALSE(url::Url::parse(input)) << input;
}

TEST(NavigationPolicy, BuildSettingsAllowTheApplicationAddress) {
  const auto address = url::Url::parse(config::build::kApplicationAddress);
  ASSERT_TRUE(address);
  const NavigationPolicy built(*address, config::build::kSupabaseHostSuffix);
  EXPECT_EQ(built.decide(*address).decision, NavigationDecision::Allow);
  const auto project =
      url::Url::parse("https://project" + std::string(config::build::kSupabaseHostSuffix) + "/");
  ASSERT_TRUE(project);
  EXPECT_EQ(built.decide(*project).decision, NavigationDecision::Allow);
}

}  // namespace
}  // namespace zentario::navigation
