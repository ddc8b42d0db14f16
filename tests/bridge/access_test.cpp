// Who may call what: origin classification, label globs, the fixed access
// list of this program and resolving calls against it.
#include <gtest/gtest.h>

#include <set>

#include "bridge/access_resolver.h"
#include "bridge/constant_time.h"
#include "bridge/glob.h"
#include "bridge/origin.h"
#include "config/access_list.h"

namespace zentario::bridge {
namespace {

// Parses a test address; a text that does not parse fails the current test through EXPECT_TRUE,
// with the text in the message.
url::Url address(std::string_view text) {
  auto parsed = url::Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return *parsed;
}

// As on Windows, where the program serves its own content at this origin.
OriginClassifier classifier(std::vector<std::string> own_content = {"http://zentario.localhost/"}) {
  // The first argument is the application address, whose exact scheme, host and port classify as
  // local; each given own-content origin is added as a further local origin, matched the same
  // exact way.
  std::vector<url::Url> origins;
  for (const auto& text : own_content) origins.push_back(address(text));
  return OriginClassifier(address("https://app.zentario.ai/"), std::move(origins));
}

// local is the expected classification; a page that is not local must also keep its parsed
// address, checked below.
struct OriginCase {
  const char* page;
  bool local;
};

TEST(OriginClassification, ApplicationHostAndInternalHostAreLocal) {
  const OriginCase cases[] = {
      {"https://app.zentario.ai/", true},
      {"https://app.zentario.ai/chat/42?q=1#end", true},
      {"https://app.zentario.ai:443/", true},  // the default port is the same port
      {"https://APP.zentario.ai/", true},      // hosts compare after parsing
      {"http://app.zentario.ai/", false},
      {"https://app.zentario.ai:8443/", false},
      {"wss://app.zentario.ai/", false},
      {"https://abc.supabase.co/auth", false},
      {"https://evil.app.zentario.ai/", false},
      {"https://app.zentario.ai.evil.example/", false},
      {"https://user:pw@app.zentario.ai/", true},  // credentials are not part of the origin
      {"http://zentario.localhost/index.html", true},
      {"http://zentario.localhost:80/", true},
      // Any local server may answer on another port or scheme of that host.
      {"http://zentario.localhost:1234/", false},
      {"https://zentario.localhost/index.html", false},
      {"https://zentario.localhost:9453/", false},
      {"ftp://zentario.localhost/", false},
      {"https://ipc.localhost/", false},  // not a scheme this program registered
      {"http://localhost/", false},
      {"about:blank", false},
      {"data:text/html,hi", false},
  };
  const OriginClassifier origins = classifier();
  for (const auto& c : cases) {
    const Origin origin = origins.classify(address(c.page));
    EXPECT_EQ(origin.local(), c.local) << c.page;
    if (!c.local) {
      ASSERT_TRUE(origin.address.has_value()) << c.page;
      EXPECT_EQ(origin.address->href(), address(c.page).href());
    }
  }
}

TEST(OriginClassification, OnlyTheOriginsTheProgramServesAreItsOwn) {
  // With two own-content origins, each matches only its own scheme, host and default port; a
  // sub-host such as x.media.localhost, another port or another scheme is remote.
  const OriginClassifier windows =
      classifier({"http://zentario.localhost/", "http://media.localhost/"});
  EXPECT_TRUE(windows.classify(address("http://media.localhost/a")).local());
  EXPECT_FALSE(windows.classify(address("https://media.localhost/a")).local());
  EXPECT_FALSE(windows.classify(address("http://media.localhost:8080/a")).local());
  EXPECT_FALSE(windows.classify(address("ws://media.localhost/a")).local());
  EXPECT_FALSE(windows.classify(address("http://other.localhost/a")).local());
  EXPECT_FALSE(windows.classify(address("http://x.media.localhost/a")).local());

  // Linux serves no content of its own: every internal-host page is remote.
  const OriginClassifier served_none = classifier({});
  // With no own-content origins even the internal host under http, https or the zentario scheme is
  // remote.
  for (const char* page : {"http://zentario.localhost/", "https://zentario.localhost/",
                           "https://zentario.localhost:9453/", "zentario://localhost/"}) {
    EXPECT_FALSE(served_none.classify(address(page)).local()) << page;
  }
  // The application host does not depend on the own-content list and stays local.
  EXPECT_TRUE(served_none.classify(address("https://app.zentario.ai/x")).local());
}

TEST(OriginClassification, OwnContentOriginsFollowWhatThePlatformServes) {
#ifdef _WIN32
  std::vector<std::string> served;
  for (const auto& origin : own_content_origins({"media"})) served.push_back(origin.href());
  EXPECT_EQ(served,
            (std::vector<std::string>{"http://zentario.localhost/", "http://media.localhost/"}));
#else
  EXPECT_TRUE(own_content_origins({"media"}).empty());
#endif
}

// The cases show the rules: * matches any run including an empty one, ? exactly one character, a
// backslash makes the next character literal, and the match is case-sensitive and must cover the
// whole text, so main does not match main2 or mai.
TEST(LabelGlob, MatchesAsExpected) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"main", "main", true},  {"main", "Main", false},    {"main", "main2", false},
      {"main", "", false},     {"main", "mai", false},     {"*", "", true},
      {"*", "anything", true}, {"ma*", "main", true},      {"*in", "main", true},
      {"m*n", "main", true},   {"m*n", "mainx", false},    {"m?in", "main", true},
      {"m?in", "min", false},  {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
      {"\\*", "*", true},      {"\\*", "x", false},        {"**", "x", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob_matches(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
  }
}

// Texts are equal only when their lengths and every byte match; the last case shows that an
// embedded NUL counts as a byte, so the string_view length, not a terminator, decides.
TEST(ConstantTimeEquals, ComparesExactText) {
  EXPECT_TRUE(constant_time_equals("", ""));
  EXPECT_TRUE(constant_time_equals("abcDEF12345678901234", "abcDEF12345678901234"));
  EXPECT_FALSE(constant_time_equals("abcDEF12345678901234", "abcDEF1234567890123"));
  EXPECT_FALSE(constant_time_equals("abcDEF1234567890123", "abcDEF12345678901234"));
  EXPECT_FALSE(constant_time_equals("abcDEF12345678901234", "bbcDEF12345678901234"));
  EXPECT_FALSE(constant_time_equals("abcDEF12345678901234", "abcDEF12345678901235"));
  EXPECT_FALSE(constant_time_equals("abc", "ABC"));
  EXPECT_FALSE(constant_time_equals("", "a"));
  EXPECT_FALSE(constant_time_equals(std::string_view("a\0", 2), "a"));
}

class AccessListTest : public ::testing::Test {
 protected:
  // make_access_list builds the list from the application host; a fatal failure in SetUp keeps the
  // test body from running on an empty list_.
  void SetUp() override {
    auto made = config::make_access_list("app.zentario.ai");
    ASSERT_TRUE(made.ok()) << made.error();
    list_ = std::move(*made);
  }
  config::AccessList list_;
};

// Every grant is for the main window and no particular web view; the
// notification commands are also granted to remote pages on the application
// host, everything else to local pages only. (Which commands are granted is
// checked against the modules that carry them out: tests/app.)
TEST_F(AccessListTest, GrantsEverythingToTheMainWindowAndNotificationsToTheApplicationHost) {
  ASSERT_FALSE(list_.allowed.empty());
  EXPECT_TRUE(list_.denied.empty());
  EXPECT_FALSE(list_.has_application_commands);
  for (const auto& [command, grants] : list_.allowed) {
    ASSERT_FALSE(grants.empty()) << command;
    // rfind at position 0 is a prefix test: every command must start with plugin:, and none may
    // belong to the opener plugin.
    EXPECT_EQ(command.rfind("plugin:", 0), 0u) << command;
    EXPECT_EQ(command.find("plugin:opener|"), std::string::npos) << command;
    const bool notification = command.rfind("plugin:notification|", 0) == 0;
    // Notification commands carry two grants and every other command one; the local grant always
    // comes first, so any remote grant is second.
    EXPECT_EQ(grants.size(), notification ? 2u : 1u) << command;
    EXPECT_EQ(grants[0].context.kind, config::ExecutionContextKind::Local) << command;
    for (const auto& grant : grants) {
      EXPECT_EQ(grant.window_labels, std::vector<std::string>{"main"}) << command;
      EXPECT_TRUE(grant.webview_labels.empty()) << command;
      EXPECT_FALSE(grant.scope.has_value()) << command;
      if (grant.context.kind == config::ExecutionContextKind::Remote) {
        ASSERT_TRUE(grant.context.remote.has_value());
        EXPECT_EQ(grant.context.remote->source, "https://app.zentario.ai/*");
        EXPECT_NE(grant.context.remote->pattern, nullptr);
      }
    }
  }
}

TEST_F(AccessListTest, PatternThatDoesNotCompileIsAnError) {
  // A space in the host or an unclosed IPv6 bracket makes the remote pattern fail to compile,
  // which the factory reports instead of returning a list.
  EXPECT_FALSE(config::make_access_list("exa mple.com").ok());
  EXPECT_FALSE(config::make_access_list("[::1").ok());
}

// grants is the expected number of matching grants; zero means the call is refused.
struct ResolveCase {
  const char* command;
  const char* window_label;
  const char* page;
  bool force_remote;  // classify as remote whatever the address
  std::size_t grants;
};

TEST_F(AccessListTest, ResolvesCallsAgainstTheList) {
  const ResolveCase cases[] = {
      {"plugin:notification|notify", "main", "https://app.zentario.ai/", false, 1},
      {"plugin:notification|notify", "main", "https://xyz.supabase.co/", false, 0},
      // The remote grant matches the application host on the default port
      // only; such pages are local in practice.
      {"plugin:notification|notify", "main", "https://app.zentario.ai/x?y#z", true, 1},
      {"plugin:notification|notify", "main", "https://app.zentario.ai:8443/", false, 0},
      {"plugin:notification|notify", "main", "http://app.zentario.ai/", false, 0},
      {"plugin:notification|notify", "other", "https://app.zentario.ai/", false, 0},
      {"plugin:notification|notify", "Main", "https://app.zentario.ai/", false, 0},
      {"plugin:notification|notify|more", "main", "https://app.zentario.ai/", false, 0},
      {"plugin:notification", "main", "https://app.zentario.ai/", false, 0},
      {"plugin:app|name", "main", "https://app.zentario.ai/", false, 1},
      {"plugin:app|name", "main", "https://app.zentario.ai/", true, 0},
      {"plugin:window|title", "main", "https://app.zentario.ai/", false, 1},
      {"plugin:window|set_title", "main", "https://app.zentario.ai/", false, 0},
      {"plugin:window|start_dragging", "main", "https://app.zentario.ai/", false, 0},
      {"plugin:window|internal_toggle_maximize", "main", "https://app.zentario.ai/", false, 1},
      {"plugin:opener|open_url", "main", "https://app.zentario.ai/", false, 0},
      {"plugin:tray|set_title", "main", "https://app.zentario.ai/", false, 1},
      {"plugin:__channel__|fetch", "main", "https://app.zentario.ai/", false, 0},
      {"PLUGIN:app|name", "main", "https://app.zentario.ai/", false, 0},
  };
  const OriginClassifier origins = classifier();
  for (const auto& c : cases) {
    const url::Url page = address(c.page);
    Origin origin = origins.classify(page);
    // Forcing remote tests the remote grant alone: notification|notify still gets one grant, while
    // app|name, which has only a local grant, gets zero.
    if (c.force_remote) origin = Origin{OriginKind::Remote, page};
    // Arguments are command, window label, web view label and origin; the web view label is fixed
    // at main, so only the window label varies here, and Main or other is refused because labels
    // match case-sensitively.
    const auto grants = resolve_access(list_, c.command, c.window_label, "main", origin);
    EXPECT_EQ(grants ? grants->size() : 0u, c.grants)
        << c.command << " from " << c.page << " in " << c.window_label;
    // The first grant returned must be for the origin's own context kind, so a local page is never
    // answered with a remote grant or the reverse.
    if (grants) {
      const auto want = origin.local() ? config::ExecutionContextKind::Local
                                       : config::ExecutionContextKind::Remote;
      EXPECT_EQ(grants->front().context.kind, want) << c.command;
    }
  }
}

TEST(AccessResolution, WebviewLabelAloneCanGrantAndDenialsWin) {
  // Members in order are context, window labels, web view labels and scope; the window list is
  // empty, so only a web view label matching side* can let a call through.
  config::Grant by_webview{{config::ExecutionContextKind::Local, std::nullopt}, {}, {"side*"}, {}};
  config::AccessList list;
  list.allowed["plugin:a|b"] = {by_webview};
  const Origin local{OriginKind::Local, std::nullopt};
  // The web view label sidebar matches side*, so the call is allowed whatever the window label;
  // swapping the labels on the next line refuses it because the empty window list matches nothing.
  EXPECT_TRUE(resolve_access(list, "plugin:a|b", "other", "sidebar", local).has_value());
  EXPECT_FALSE(resolve_access(list, "plugin:a|b", "sidebar", "other", local).has_value());

  // A denial that matches the same call overrides the grant, even though the grant itself still
  // matches.
  list.denied["plugin:a|b"] = {by_webview};
  EXPECT_FALSE(resolve_access(list, "plugin:a|b", "other", "sidebar", local).has_value());
  // A denial for another context leaves the grant alone.
  const Origin remote{OriginKind::Remote, address("https://x.example/")};
  list.denied["plugin:a|b"] = {
      config::Grant{{config::ExecutionContextKind::Remote, std::nullopt}, {"*"}, {}, {}}};
  EXPECT_TRUE(resolve_access(list, "plugin:a|b", "other", "sidebar", local).has_value());
  // The remote call is refused: the only grant is for local pages, and the remote denial matching
  // any window would refuse it anyway.
  EXPECT_FALSE(resolve_access(list, "plugin:a|b", "other", "sidebar", remote).has_value());
}

// The built-in page shown when the application cannot load is an about:blank
// document (its Origin header on the scheme transport is "null", which does
// not parse and is refused before this point): no command is granted to it.
TEST_F(AccessListTest, TheBuiltInRecoveryPageGetsNoCommand) {
  const OriginClassifier origins = classifier();
  // zentario-recovery:try-again parses as an address of an unregistered scheme, so, like the about
  // pages, it classifies as remote and matches no remote grant pattern.
  for (const char* page : {"about:blank", "about:srcdoc", "zentario-recovery:try-again"}) {
    const Origin origin = origins.classify(address(page));
    EXPECT_FALSE(origin.local()) << page;
    // Every command in the list is tried, including the notification commands whose remote grant
    // covers only the application host.
    for (const auto& [command, grants] : list_.allowed) {
      EXPECT_FALSE(resolve_access(list_, command, "main", "main", origin).has_value())
          << command << " from " << page;
    }
  }
  EXPECT_FALSE(url::Url::parse("null").has_value());
}

}  // namespace
}  // namespace zentario::bridge
