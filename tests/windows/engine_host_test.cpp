// The real Windows engine host against the engine double (a WebView2Loader.dll
// of the tests' own beside this program): what reaches the engine when the
// main window opens, and how the host answers the engine's events.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge.h"
#include "config/access_list.h"
#include "fake_engine/fake_engine.h"
#include "host/engine_host.h"
#include "host/windows/engine_host.h"
#include "host/windows/native_window.h"
#include "host/windows/network_watch.h"
#include "host/windows/start_options.h"
#include "shell/event_hub.h"
#include "shell/event_module.h"
#include "support/pump_until.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::StartsWith;
using zentario::host::DragEvent;
using zentario::host::EngineHost;
using zentario::host::NavigationDecision;
using zentario::host::NavigationVerdict;
using zentario::host::SchemeRequest;
using zentario::host::SchemeResponder;
using zentario::host::SchemeResponse;
using zentario::host::WebView;
using zentario::testing::FakeEngine;
using zentario::testing::pump_until;

constexpr char kIdentifier[] = "ai.zentario.desktop.enginetest";
constexpr char kAddress[] = "https://app.example/start";
// The host's own answers (404, 413, 500), readable by page scripts of any
// origin like every answer of the scheme.
constexpr wchar_t kPlainTextAnswerHeaders[] =
    L"Access-Control-Allow-Origin: *\r\nAccess-Control-Expose-Headers: Zentario-Response\r\n"
    L"Content-Type: text/plain";

FakeEngine& engine() {
  HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
  auto get = reinterpret_cast<zentario::testing::FakeEngineFn>(
      reinterpret_cast<void*>(GetProcAddress(loader, zentario::testing::kFakeEngineExport)));
  if (get == nullptr) std::abort();  // the real loader, or none: nothing here can run
  return *get();
}

// Runs the events the engine owes, then the work the host posted so far.
void settle(EngineHost& host) {
  ASSERT_TRUE(pump_until([] { return engine().idle(); }));
  bool ran = false;
  host.dispatcher().post([&ran] { ran = true; });
  ASSERT_TRUE(pump_until([&] { return ran; }));
}

struct Seen {
  std::vector<std::string> navigations;
  std::vector<std::string> hand_offs;
  std::vector<std::pair<std::string, std::string>> messages;  // text, sender
  std::vector<SchemeRequest> scheme_requests;
  std::vector<SchemeResponder> responders;
  std::vector<DragEvent> drags;
};

class EngineHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset(S_OK);
    auto created = zentario::host::create_engine_host({kIdentifier, std::nullopt});
    ASSERT_TRUE(created) << created.error();
    host_ = std::move(*created);
  }
  void TearDown() override {
    view_.reset();
    host_.reset();
  }

  zentario::host::WindowOptions options() {
    zentario::host::WindowOptions options;
    options.label = "main";
    options.title = "ZENTARIO AI";
    options.width = 1280;
    options.height = 820;
    options.min_width = 380;
    options.min_height = 560;
    options.address = kAddress;
    options.page_scripts = {{"window.first = 1;", true}, {"window.second = 2;", false}};
    // Stays on app.example; everything else is cancelled and handed on.
    options.hooks.navigation = [this](const zentario::url::Url& target) {
      seen_.navigations.push_back(target.href());
      if (target.hostname() == "app.example") return NavigationVerdict{};
      return NavigationVerdict{NavigationDecision::Cancel,
                               target.scheme() == "https" ? target.href() : ""};
    };
    options.hooks.hand_off = [this](const std::string& target) {
      seen_.hand_offs.push_back(target);
    };
    options.hooks.page_message = [this](std::shared_ptr<WebView> view, std::string text,
                                        zentario::url::Url sender, zentario::host::PageReply) {
      EXPECT_EQ(view->label(), "main");
      seen_.messages.emplace_back(text, sender.href());
    };
    // Requests for "at-once" are answered inside the hook, as commands with
    // an immediate result are; the others are kept for the test to answer.
    options.hooks.ipc_scheme = [this](std::shared_ptr<WebView>, SchemeRequest request,
                                      SchemeResponder respond) {
      const bool at_once = request.uri.find("at-once") != std::string::npos;
      seen_.scheme_requests.push_back(std::move(request));
      if (at_once) {
        respond(SchemeResponse{200, {{"Content-Type", "text/plain"}}, "now"});
        respond(SchemeResponse{500, {}, "again"});
      } else {
        seen_.responders.push_back(std::move(respond));
      }
    };
    options.hooks.drag = [this](const DragEvent& event) { seen_.drags.push_back(event); };
    return options;
  }

  bool open() { return open_with(options()); }
  bool open_with(zentario::host::WindowOptions window_options) {
    auto view = host_->open_main_window(std::move(window_options));
    if (!view) {
      ADD_FAILURE() << view.error();
      return false;
    }
    view_ = std::move(*view);
    return true;
  }

  HWND window() const { return host_->native_main_window()->window; }

  std::unique_ptr<EngineHost> host_;
  std::shared_ptr<WebView> view_;
  Seen seen_;
};

std::wstring local_app_data() {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
  std::wstring folder = path != nullptr ? path : L"";
  CoTaskMemFree(path);
  return folder;
}

TEST_F(EngineHostTest, StartsTheEngineWithTheProfileFolderAndTheStartOptions) {
  ASSERT_TRUE(open());
  const auto start = engine().start();
  ASSERT_TRUE(start.called);
  EXPECT_FALSE(start.browser_folder_given);
  const std::filesystem::path profile = std::filesystem::path(local_app_data()) / kIdentifier;
  EXPECT_EQ(start.user_data_folder, profile.wstring());
  EXPECT_TRUE(std::filesystem::is_directory(profile));
  ASSERT_TRUE(start.options_given);
  EXPECT_EQ(start.arguments,
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            L"--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(start.target_version, L"145.0.3800.47");
  wchar_t language[LOCALE_NAME_MAX_LENGTH] = {};
  LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), language,
                   LOCALE_NAME_MAX_LENGTH, 0);
  EXPECT_EQ(start.language, language);
  EXPECT_FALSE(start.language.empty());
  EXPECT_EQ(start.single_sign_on, FALSE);
  // Every options interface answers (-1 would mean it did not).
  EXPECT_EQ(start.exclusive_folder, FALSE);
  EXPECT_EQ(start.custom_crash_reporting, FALSE);
  EXPECT_EQ(start.scheme_registrations, 0);
  EXPECT_EQ(start.tracking_prevention, TRUE);
  EXPECT_EQ(start.extensions, FALSE);
  EXPECT_EQ(start.channel_search_kind, 0);  // most stable first
  EXPECT_EQ(start.release_channels, 0xF);   // stable, beta, dev, canary
  EXPECT_EQ(start.scroll_bar_style, 0);
}

TEST_F(EngineHostTest, EquipsTheViewBeforeTheFirstNavigation) {
  ASSERT_TRUE(open());
  EXPECT_THAT(engine().settings(),
              ::testing::UnorderedElementsAre(
                  Pair(L"IsStatusBarEnabled", FALSE), Pair(L"AreDefaultContextMenusEnabled", TRUE),
                  Pair(L"AreDevToolsEnabled", FALSE), Pair(L"IsZoomControlEnabled", FALSE),
                  Pair(L"IsScriptEnabled", TRUE)));
  // The host's ipc script first, then the window's, in order, each once.
  const auto scripts = engine().scripts();
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_THAT(scripts[0], HasSubstr(L"Object.defineProperty(window, 'ipc'"));
  EXPECT_THAT(scripts[0], HasSubstr(L"window.chrome.webview"));
  EXPECT_EQ(scripts[1], L"window.first = 1;");
  EXPECT_EQ(scripts[2], L"window.second = 2;");
  EXPECT_THAT(engine().filters(), ElementsAre(Pair(L"http://ipc.localhost/*", 0),
                                              Pair(L"http://zentario.localhost/*", 0)));
  // With the filter that covers workers' requests too.
  EXPECT_THAT(engine().filters_with_source_kinds(),
              ElementsAre(Pair(L"http://ipc.localhost/*", 0xFFFFFFFFu),
                          Pair(L"http://zentario.localhost/*", 0xFFFFFFFFu)));
  EXPECT_THAT(engine().navigations(), ElementsAre(L"https://app.example/start"));
}

TEST_F(EngineHostTest, ARuntimeWithoutTheNewerInterfacesGetsTheOlderFilter) {
  engine().offer_newer_interfaces(false);
  ASSERT_TRUE(open());
  EXPECT_THAT(engine().filters(), ElementsAre(Pair(L"http://ipc.localhost/*", 0),
                                              Pair(L"http://zentario.localhost/*", 0)));
  EXPECT_THAT(engine().filters_with_source_kinds(), ElementsAre());
  EXPECT_EQ(engine().allow_external_drop(), -1);
  EXPECT_THAT(engine().navigations(), ElementsAre(L"https://app.example/start"));
}

// The host's target covers the windows that exist when the view starts; a
// window the engine makes later must not take drops for the page either.
TEST_F(EngineHostTest, WindowsTheEngineMakesLaterTakeNoDropsForThePage) {
  ASSERT_TRUE(open());
  EXPECT_EQ(engine().allow_external_drop(), FALSE);
  HWND late = engine().create_late_child_window();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(GetParent(late), host_->native_main_window()->web_view);
  EXPECT_FALSE(engine().engine_target_on(late));
}

// A click on one of the program's toasts: the window comes back from the
// taskbar and takes the foreground (Windows lets it while the click is the
// user's latest action; here nothing else holds the foreground).
TEST_F(EngineHostTest, PresentingRestoresAMinimisedWindowAndBringsItToTheFront) {
  host_->present_main_window("");  // before the window: nothing to do
  ASSERT_TRUE(open());
  ShowWindow(window(), SW_MINIMIZE);
  ASSERT_TRUE(pump_until([&] { return IsIconic(window()) != FALSE; }));
  host_->present_main_window("");
  EXPECT_TRUE(pump_until([&] { return IsIconic(window()) == FALSE; }));
  EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == window(); }));
}

TEST_F(EngineHostTest, PlacesTheViewInAChildWindowFillingTheClientArea) {
  ASSERT_TRUE(open());
  const auto* native = host_->native_main_window();
  ASSERT_NE(native, nullptr);
  ASSERT_NE(native->web_view, nullptr);
  EXPECT_EQ(engine().controller_parent(), native->web_view);
  EXPECT_EQ(GetParent(native->web_view), native->window);
  EXPECT_TRUE(engine().visible());

  wchar_t title[64] = {};
  GetWindowTextW(native->window, title, 64);
  EXPECT_STREQ(title, L"ZENTARIO AI");
  RECT client{};
  GetClientRect(native->window, &client);
  EXPECT_EQ(client.right - client.left, 1280);
  EXPECT_EQ(client.bottom - client.top, 820);
  RECT bounds = engine().bounds();
  EXPECT_EQ(bounds.right - bounds.left, 1280);
  EXPECT_EQ(bounds.bottom - bounds.top, 820);

  // A smaller window: the view follows the client area.
  RECT frame{};
  GetWindowRect(native->window, &frame);
  SetWindowPos(native->window, nullptr, 0, 0, frame.right - frame.left - 200,
               frame.bottom - frame.top - 100, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(native->window, &client);
  EXPECT_EQ(client.right, 1080);
  EXPECT_EQ(client.bottom, 720);
  bounds = engine().bounds();
  EXPECT_EQ(bounds.right - bounds.left, client.right);
  EXPECT_EQ(bounds.bottom - bounds.top, client.bottom);

  // The smallest the frame may be dragged to holds a 380 x 560 client area.
  MINMAXINFO limits{};
  SendMessageW(native->window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT minimum{0, 0, 380, 560};
  AdjustWindowRectEx(&minimum, static_cast<DWORD>(GetWindowLongPtrW(native->window, GWL_STYLE)),
                     FALSE, static_cast<DWORD>(GetWindowLongPtrW(native->window, GWL_EXSTYLE)));
  EXPECT_EQ(limits.ptMinTrackSize.x, minimum.right - minimum.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, minimum.bottom - minimum.top);
}

TEST_F(EngineHostTest, NavigationsGoThroughTheDecisionAndCancelledOnesAreHandedOn) {
  ASSERT_TRUE(open());
  struct Case {
    const wchar_t* uri;
    bool cancelled;
    std::vector<std::string> asked;
    std::vector<std::string> handed_on;
  };
  const Case cases[] = {
      {L"https://app.example/next", false, {"https://app.example/next"}, {}},
      {L"https://elsewhere.example/a?b",
       true,
       {"https://elsewhere.example/a?b"},
       {"https://elsewhere.example/a?b"}},
      {L"mailto:someone@example.com", true, {"mailto:someone@example.com"}, {}},
      // Text that does not parse goes ahead without asking.
      {L"not a url", false, {}, {}},
      {L"https://exa mple.com/", false, {}, {}},
  };
  for (const auto& c : cases) {
    seen_ = Seen{};
    EXPECT_EQ(engine().start_navigation(c.uri), c.cancelled)
        << std::string(c.uri, c.uri + wcslen(c.uri));
    EXPECT_EQ(seen_.navigations, c.asked);
    EXPECT_EQ(seen_.hand_offs, c.handed_on);
  }
}

// COREWEBVIEW2_PROCESS_FAILED_KIND values.
constexpr int kRenderProcessExited = 1;
constexpr int kRenderProcessUnresponsive = 2;
constexpr int kFrameRenderProcessExited = 3;
constexpr int kGpuProcessExited = 6;

TEST_F(EngineHostTest, APageProcessThatFailsIsReloadedOnceThenTheBuiltInPageShows) {
  ASSERT_TRUE(open());
  const std::wstring address(kAddress, kAddress + sizeof kAddress - 1);
  engine().complete_navigation(true);
  // Failures the engine mends itself change nothing.
  engine().fail_process(kFrameRenderProcessExited);
  engine().fail_process(kGpuProcessExited);
  EXPECT_THAT(engine().navigations(), ElementsAre(address));
  EXPECT_TRUE(engine().pages().empty());

  engine().fail_process(kRenderProcessExited);
  EXPECT_THAT(engine().navigations(), ElementsAre(address, address));
  EXPECT_TRUE(engine().pages().empty());
  engine().complete_navigation(true);

  // Again within a minute: the built-in page, with the button that reloads.
  engine().fail_process(kRenderProcessUnresponsive);
  EXPECT_EQ(engine().navigations().size(), 2u);
  ASSERT_EQ(engine().pages().size(), 1u);
  const std::wstring page = engine().pages().front();
  EXPECT_THAT(page, HasSubstr(L"ZENTARIO AI"));
  EXPECT_THAT(page, HasSubstr(L"The page stopped responding"));
  EXPECT_THAT(page, HasSubstr(L">Reload</button>"));
  EXPECT_THAT(page, HasSubstr(L"data:image/png;base64,"));
  engine().complete_navigation(true);  // the built-in page itself

  seen_ = Seen{};
  EXPECT_TRUE(engine().start_navigation(L"zentario-recovery:try-again"));
  EXPECT_TRUE(seen_.navigations.empty()) << "the button went to the navigation decision";
  EXPECT_TRUE(seen_.hand_offs.empty());
  EXPECT_THAT(engine().navigations(), ElementsAre(address, address, address));
  engine().complete_navigation(true);
  EXPECT_EQ(engine().reloads(), 0);
}

// The window's own message over the view (no web process), or null.
HWND recovery_message() {
  return FindWindowExW(engine().controller_parent(), nullptr, L"ZentarioRecoveryMessage", nullptr);
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Every restart after a process ended counts, the built-in page's own
// included: past the bound the window stops starting pages and shows its
// own message, with no web process, until the user asks again.
TEST_F(EngineHostTest, RestartsStopAtTheBoundWithTheWindowsOwnMessage) {
  ASSERT_TRUE(open());
  engine().complete_navigation(true);
  engine().fail_process(kRenderProcessExited);  // reloaded
  ASSERT_EQ(engine().navigations().size(), 2u);
  engine().complete_navigation(true);
  engine().fail_process(kRenderProcessExited);  // the built-in page
  ASSERT_EQ(engine().pages().size(), 1u);
  engine().complete_navigation(true);           // the built-in page itself
  engine().fail_process(kRenderProcessExited);  // its own process: shown again
  ASSERT_EQ(engine().pages().size(), 2u);
  engine().complete_navigation(true);
  EXPECT_EQ(recovery_message(), nullptr);
  EXPECT_TRUE(engine().visible());

  engine().fail_process(kRenderProcessExited);  // once more: the window's own message
  const HWND message = recovery_message();
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(text_of(message), HasSubstr(L"The page keeps stopping"));
  EXPECT_FALSE(engine().visible());
  // Nothing starts by itself any more.
  engine().fail_process(kRenderProcessExited);
  settle(*host_);
  EXPECT_EQ(engine().pages().size(), 2u);
  EXPECT_EQ(engine().navigations().size(), 2u);

  // Its button starts once more; the application takes the message away.
  const HWND button = FindWindowExW(message, nullptr, L"BUTTON", nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(text_of(button), L"Reload");
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(engine().navigations().size(), 3u);
  engine().complete_navigation(true);
  EXPECT_EQ(recovery_message(), nullptr);
  EXPECT_TRUE(engine().visible());
}

// The bridge on top of the Windows host: a listener the page registered
// through the event module gets the host's pushes while its document shows,
// and none once the page has reloaded.
TEST_F(EngineHostTest, ListenersOfADocumentGetNoPushesAfterAReload) {
  constexpr char kKey[] = "engine-host-test-key";
  auto hub = std::make_shared<zentario::shell::EventHub>();
  std::vector<std::unique_ptr<zentario::bridge::Module>> modules;
  modules.push_back(std::make_unique<zentario::shell::EventModule>(hub));
  auto access = zentario::config::make_access_list("app.example");
  ASSERT_TRUE(access) << access.error();
  zentario::bridge::Bridge bridge(std::move(*access), kKey, *zentario::url::Url::parse(kAddress),
                                  std::move(modules));
  auto window_options = options();
  bridge.install_hooks(window_options.hooks);
  auto view = host_->open_main_window(std::move(window_options));
  ASSERT_TRUE(view) << view.error();
  view_ = std::move(*view);
  ASSERT_TRUE(pump_until([] { return engine().documents() == 1; })) << engine().documents();

  engine().post_message(L"https://app.example/start",
                        L"{\"cmd\":\"plugin:event|listen\",\"callback\":1,\"error\":2,"
                        L"\"payload\":{\"event\":\"ping\",\"handler\":\"__CHANNEL__:9\"},"
                        L"\"__ZENTARIO_INVOKE_KEY__\":\"engine-host-test-key\"}",
                        true);
  ASSERT_TRUE(pump_until([] { return engine().executed_scripts().size() == 1; }));
  EXPECT_THAT(engine().executed_scripts()[0], HasSubstr(L"1"));

  hub->emit("ping", "first");
  ASSERT_TRUE(pump_until([] { return engine().executed_scripts().size() == 2; }));
  EXPECT_THAT(engine().executed_scripts()[1], HasSubstr(L"first"));

  // location.reload(): a navigation the page starts, then its new document.
  EXPECT_FALSE(engine().start_navigation(L"https://app.example/start"));
  ASSERT_TRUE(pump_until([] { return engine().documents() == 2; }));
  hub->emit("ping", "second");
  bool later_ran = false;
  host_->dispatcher().post([&later_ran] { later_ran = true; });
  ASSERT_TRUE(pump_until([&] { return later_ran; }));
  EXPECT_EQ(engine().executed_scripts().size(), 2u) << "the old document's listener was reached";
  view_.reset();
  host_.reset();  // the window goes before the bridge its hooks call
}

// COREWEBVIEW2_WEB_ERROR_STATUS values.
constexpr int kUnknownError = 0;
constexpr int kCertificateCommonNameIsIncorrect = 1;
constexpr int kCertificateIsInvalid = 5;
constexpr int kTimeout = 7;
constexpr int kDisconnected = 11;
constexpr int kCannotConnect = 12;
constexpr int kHostNameNotResolved = 13;

// The built-in page's heading and text (apostrophes as HTML writes them).
std::wstring words_of(const std::wstring& page) {
  const auto start = page.find(L"<h1>");
  const auto end = page.find(L"</p>");
  return start == std::wstring::npos || end == std::wstring::npos ? page
                                                                  : page.substr(start, end - start);
}

TEST_F(EngineHostTest, AnUnreachableServerShowsTheBuiltInPageUntilARetryLoadsTheApplication) {
  const std::wstring address(kAddress, kAddress + sizeof kAddress - 1);
  engine().fail_next_navigation(kCannotConnect);
  ASSERT_TRUE(open());
  ASSERT_TRUE(pump_until([] { return !engine().pages().empty(); }));
  ASSERT_EQ(engine().pages().size(), 1u);
  EXPECT_THAT(words_of(engine().pages()[0]), HasSubstr(L"Can&#39;t reach the server"));
  EXPECT_THAT(words_of(engine().pages()[0]), HasSubstr(L"It will load again by itself"));
  EXPECT_THAT(engine().pages()[0], HasSubstr(L">Try again</button>"));
  engine().complete_navigation(true);  // the built-in page itself

  // The retry comes by itself, to the address that failed.
  ASSERT_TRUE(pump_until([] { return engine().navigations().size() == 2; }));
  EXPECT_EQ(engine().navigations().back(), address);
  engine().complete_navigation(true);
  settle(*host_);
  EXPECT_EQ(engine().pages().size(), 1u);
  EXPECT_EQ(engine().reloads(), 0);
}

// A page process that hangs while a retry loads ends that retry only: the
// schedule goes on and loads the application once the server is back.
TEST_F(EngineHostTest, TheRetryScheduleSurvivesAProcessHangingDuringARetry) {
  engine().fail_next_navigation(kUnknownError, 503);
  ASSERT_TRUE(open());
  ASSERT_TRUE(pump_until([] { return engine().pages().size() == 1u; }));
  engine().complete_navigation(true);  // the built-in page itself
  ASSERT_TRUE(pump_until([] { return engine().navigations().size() == 2u; }));
  engine().fail_process(kRenderProcessUnresponsive);
  ASSERT_EQ(engine().pages().size(), 2u);
  EXPECT_THAT(words_of(engine().pages().back()), HasSubstr(L"(error 503)"));
  EXPECT_THAT(words_of(engine().pages().back()), HasSubstr(L"It will load again by itself"));
  engine().complete_navigation(true);
  // The next retry comes by itself.
  ASSERT_TRUE(pump_until([] { return engine().navigations().size() == 3u; }));
  engine().complete_navigation(true);
  settle(*host_);
  EXPECT_EQ(engine().pages().size(), 2u);
}

// A first load with no answer: the window's own message over the view after
// the threshold, while the load goes on; its document takes the message away.
TEST_F(EngineHostTest, ASlowFirstLoadShowsTheWindowsMessageUntilTheApplicationArrives) {
  engine().hold_next_navigation();
  auto window_options = options();
  window_options.slow_first_load = std::chrono::milliseconds(50);
  ASSERT_TRUE(open_with(std::move(window_options)));
  ASSERT_TRUE(pump_until([] { return recovery_message() != nullptr; }));
  EXPECT_THAT(text_of(recovery_message()), HasSubstr(L"The server is slow to answer"));
  EXPECT_THAT(text_of(recovery_message()), HasSubstr(L"Still trying"));
  EXPECT_FALSE(engine().visible());
  // The one load goes on: not stopped, not started again.
  EXPECT_EQ(engine().navigations().size(), 1u);
  EXPECT_TRUE(engine().pages().empty());
  engine().answer_held_navigation();
  engine().complete_navigation(true);
  settle(*host_);
  EXPECT_EQ(recovery_message(), nullptr);
  EXPECT_TRUE(engine().visible());
  EXPECT_EQ(engine().navigations().size(), 1u);
}

// The message's Try again shows the view (whatever the engine puts up, its
// sign-in dialog, is seen) and starts the first load over at the
// application's address, not the blank page the engine still shows; still
// nothing after the threshold brings the message back.
TEST_F(EngineHostTest, TheSlowLoadsTryAgainShowsTheViewAndStartsTheLoadOver) {
  const std::wstring address(kAddress, kAddress + sizeof kAddress - 1);
  engine().hold_next_navigation();
  auto window_options = options();
  window_options.slow_first_load = std::chrono::milliseconds(50);
  ASSERT_TRUE(open_with(std::move(window_options)));
  ASSERT_TRUE(pump_until([] { return recovery_message() != nullptr; }));
  const HWND button = FindWindowExW(recovery_message(), nullptr, L"BUTTON", nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(text_of(button), L"Try again");

  engine().hold_next_navigation();
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(recovery_message(), nullptr);
  EXPECT_TRUE(engine().visible());
  ASSERT_EQ(engine().navigations().size(), 2u);
  EXPECT_EQ(engine().navigations().back(), address);
  EXPECT_EQ(engine().reloads(), 0);

  ASSERT_TRUE(pump_until([] { return recovery_message() != nullptr; }));
  EXPECT_FALSE(engine().visible());
  engine().answer_held_navigation();
  engine().complete_navigation(true);
  settle(*host_);
  EXPECT_EQ(recovery_message(), nullptr);
  EXPECT_TRUE(engine().visible());
  EXPECT_EQ(engine().navigations().size(), 2u);
}

// Each failure through the built-in page's button: the page's words, and
// whether it retries by itself. A certificate never does.
TEST_F(EngineHostTest, EachFailedLoadShowsItsOwnBuiltInPage) {
  struct Case {
    int web_error_status;
    int http_status;
    const wchar_t* title;
    bool retrying;
  };
  const Case cases[] = {
      {kHostNameNotResolved, 0, L"Can&#39;t find the server", true},
      {kTimeout, 0, L"The server is taking too long", true},
      {kDisconnected, 0, L"You&#39;re offline", true},
      {kUnknownError, 0, L"Can&#39;t load the application", true},
      {kUnknownError, 503, L"(error 503)", true},  // the first load's answer
      {kCertificateCommonNameIsIncorrect, 0, L"The connection isn&#39;t secure", false},
      {kCertificateIsInvalid, 0, L"The connection isn&#39;t secure", false},
  };
  engine().fail_next_navigation(kCannotConnect);
  ASSERT_TRUE(open());
  ASSERT_TRUE(pump_until([] { return engine().pages().size() == 1; }));
  for (const auto& c : cases) {
    const std::size_t shown = engine().pages().size();
    const std::size_t navigated = engine().navigations().size();
    engine().complete_navigation(true);  // the built-in page
    engine().fail_next_navigation(c.web_error_status, c.http_status);
    EXPECT_TRUE(engine().start_navigation(L"zentario-recovery:try-again"));
    EXPECT_EQ(engine().navigations().size(), navigated + 1);
    ASSERT_TRUE(pump_until([&] { return engine().pages().size() == shown + 1; })) << c.title;
    const std::wstring page = words_of(engine().pages().back());
    EXPECT_THAT(page, HasSubstr(c.title));
    EXPECT_EQ(page.find(L"It will load again by itself") != std::wstring::npos, c.retrying)
        << std::wstring(c.title);
  }
  // A certificate error never proceeds: the load is not tried again by
  // itself, only by the button.
  engine().complete_navigation(true);
  settle(*host_);
  const std::size_t navigated = engine().navigations().size();
  EXPECT_TRUE(engine().start_navigation(L"zentario-recovery:try-again"));
  EXPECT_EQ(engine().navigations().size(), navigated + 1);
}

// The computer's network as a test drives it: notices come from a thread of
// their own, as the system's do, and reach the watch's receiver only while
// the watch lives.
struct NetworkNotices {
  std::mutex mutex;
  std::function<void(bool)> changed;
  bool started = false;
  bool stopped = false;

  void send(bool available) {
    std::thread system([this, available] {
      const std::lock_guard lock(mutex);
      if (changed) changed(available);
    });
    system.join();
  }
  // The network goes and comes back.
  void back() {
    send(false);
    send(true);
  }
};

class TestNetworkWatch final : public zentario::host::windows::NetworkWatch {
 public:
  explicit TestNetworkWatch(std::shared_ptr<NetworkNotices> notices)
      : notices_(std::move(notices)) {}
  ~TestNetworkWatch() override {
    const std::lock_guard lock(notices_->mutex);
    notices_->changed = nullptr;
    notices_->stopped = true;
  }
  void start(std::function<void(bool)> changed) override {
    const std::lock_guard lock(notices_->mutex);
    notices_->changed = std::move(changed);
    notices_->started = true;
  }

 private:
  std::shared_ptr<NetworkNotices> notices_;
};

class NetworkNoticeTest : public EngineHostTest {
 protected:
  void SetUp() override {
    engine().reset(S_OK);
    auto created = zentario::host::windows::create_engine_host(
        {kIdentifier, std::nullopt},
        [notices = notices_]() -> std::unique_ptr<zentario::host::windows::NetworkWatch> {
          return std::make_unique<TestNetworkWatch>(notices);
        });
    ASSERT_TRUE(created) << created.error();
    host_ = std::move(*created);
  }

  std::shared_ptr<NetworkNotices> notices_ = std::make_shared<NetworkNotices>();
};

// The network coming back loads the application again at once,
// without waiting for the retry; a certificate failure, which never retries
// by itself, is tried again too, as a new network may mend it.
class NetworkBackAfterFailureTest : public NetworkNoticeTest,
                                    public ::testing::WithParamInterface<int> {};

TEST_P(NetworkBackAfterFailureTest, LoadsTheApplicationAgainAtOnce) {
  const std::wstring address(kAddress, kAddress + sizeof kAddress - 1);
  engine().fail_next_navigation(GetParam());
  ASSERT_TRUE(open());
  EXPECT_TRUE(notices_->started);
  ASSERT_TRUE(pump_until([] { return !engine().pages().empty(); }));
  engine().complete_navigation(true);  // the built-in page itself
  settle(*host_);
  ASSERT_EQ(engine().navigations().size(), 1u);

  notices_->back();
  // The notice's work was posted before this settle's, so the load has been
  // started by the time it returns, long before the first retry is due.
  settle(*host_);
  ASSERT_EQ(engine().navigations().size(), 2u);
  EXPECT_EQ(engine().navigations().back(), address);
  engine().complete_navigation(true);
  settle(*host_);
  EXPECT_EQ(engine().pages().size(), 1u);
  EXPECT_EQ(engine().reloads(), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, NetworkBackAfterFailureTest,
                         ::testing::Values(kCannotConnect, kDisconnected, kCertificateIsInvalid));

TEST_F(NetworkNoticeTest, ANoticeWhileTheApplicationShowsChangesNothing) {
  ASSERT_TRUE(open());
  engine().complete_navigation(true);
  settle(*host_);
  notices_->back();
  settle(*host_);
  EXPECT_EQ(engine().navigations().size(), 1u);
  EXPECT_EQ(engine().reloads(), 0);
  EXPECT_TRUE(engine().pages().empty());
}

// Network notices act on a change to available only, and not more often
// than the quiet time: forty route changes with the network up all along
// load nothing; a network that goes and comes back forty-one times in a row
// loads once.
TEST_F(NetworkNoticeTest, NoticesActOnAChangeAtMostOncePerQuietTime) {
  // A certificate failure: no timed retry gets in the way.
  engine().fail_next_navigation(kCertificateIsInvalid);
  ASSERT_TRUE(open());
  ASSERT_TRUE(pump_until([] { return !engine().pages().empty(); }));
  engine().complete_navigation(true);  // the built-in page itself
  settle(*host_);
  for (int i = 0; i < 40; ++i) notices_->send(true);
  settle(*host_);
  EXPECT_EQ(engine().navigations().size(), 1u);

  // All handled in one go, well within the quiet time.
  engine().fail_next_navigation(kCertificateIsInvalid);
  for (int i = 0; i < 41; ++i) notices_->back();
  settle(*host_);
  EXPECT_EQ(engine().navigations().size(), 2u);
}

// The page closing itself takes the view, and with it the watch: a notice
// afterwards reaches nothing.
TEST_F(NetworkNoticeTest, TheWatchStopsWithTheView) {
  engine().fail_next_navigation(kCannotConnect);
  ASSERT_TRUE(open());
  ASSERT_TRUE(pump_until([] { return !engine().pages().empty(); }));
  engine().complete_navigation(true);
  EXPECT_TRUE(notices_->started);
  EXPECT_FALSE(notices_->stopped);
  engine().request_close();
  ASSERT_TRUE(pump_until([] { return engine().closed(); }));
  EXPECT_TRUE(notices_->stopped);
  notices_->back();
  settle(*host_);
  EXPECT_EQ(engine().navigations().size(), 1u);
}

TEST_F(EngineHostTest, ANavigationTheHostCancelsLeavesThePageThatIsShown) {
  ASSERT_TRUE(open());
  engine().complete_navigation(true);
  EXPECT_TRUE(engine().start_navigation(L"https://elsewhere.example/"));
  EXPECT_TRUE(engine().start_navigation(L"mailto:someone@example.com"));
  settle(*host_);
  EXPECT_TRUE(engine().pages().empty());
  EXPECT_EQ(engine().navigations().size(), 1u);
}

// Hooks that throw, as the bridge might when memory runs out: the engine
// never sees the exception; the call gets an error answer, the navigation
// is refused, the message is dropped, and the program goes on.
TEST_F(EngineHostTest, AHookThatThrowsFailsItsCallOnly) {
  auto window_options = options();
  window_options.hooks.navigation = [](const zentario::url::Url&) -> NavigationVerdict {
    throw std::bad_alloc();
  };
  window_options.hooks.page_message = [](std::shared_ptr<WebView>, std::string, zentario::url::Url,
                                         zentario::host::PageReply) {
    throw std::runtime_error("no message today");
  };
  window_options.hooks.ipc_scheme = [](std::shared_ptr<WebView>, SchemeRequest, SchemeResponder) {
    throw std::length_error("too long");
  };
  auto view = host_->open_main_window(std::move(window_options));
  ASSERT_TRUE(view) << view.error();
  view_ = std::move(*view);

  EXPECT_TRUE(engine().start_navigation(L"https://app.example/next"));
  engine().post_message(L"https://app.example/", L"text", true);
  const int request = engine().request_resource(L"http://ipc.localhost/cmd", L"POST", {}, "{}");
  ASSERT_TRUE(pump_until([&] { return engine().resource_answer(request).completed; }));
  const auto answer = engine().resource_answer(request);
  ASSERT_TRUE(answer.has_response);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.headers, kPlainTextAnswerHeaders);
  EXPECT_EQ(answer.body, "the call failed");
  settle(*host_);
  EXPECT_TRUE(view_->alive());
  EXPECT_TRUE(IsWindow(window()));
}

// With the keyboard in the engine, the host's loop never sees the keys: the
// engine's accelerator-key event runs the window menu's shortcuts instead.
TEST_F(EngineHostTest, MenuShortcutsRunWhileTheEngineHasTheFocus) {
  constexpr int kKeyDown = 0, kKeyUp = 1, kSystemKeyDown = 2;
  ASSERT_TRUE(open());
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'K', 41},
                     {FVIRTKEY | FCONTROL | FSHIFT, 'N', 42},
                     {FVIRTKEY | FALT, VK_F9, 43}};
  HACCEL table = CreateAcceleratorTableW(entries, 3);
  ASSERT_NE(table, nullptr);
  host_->native_main_window()->accelerators = table;
  struct Case {
    UINT key;
    int kind;
    std::vector<int> modifiers;  // held down
    int command;                 // 0: none, and the engine keeps the key
  };
  const Case cases[] = {
      {'K', kKeyDown, {VK_CONTROL}, 41},          {'N', kKeyDown, {VK_CONTROL, VK_SHIFT}, 42},
      {VK_F9, kSystemKeyDown, {VK_MENU}, 43},     {'K', kKeyDown, {}, 0},  // no Ctrl
      {'K', kKeyDown, {VK_CONTROL, VK_SHIFT}, 0},                          // one modifier too many
      {'N', kKeyDown, {VK_CONTROL}, 0},           {'K', kKeyUp, {VK_CONTROL}, 0},
      {'C', kKeyDown, {VK_CONTROL}, 0},  // the page's copy stays the page's
  };
  for (const auto& c : cases) {
    BYTE keys[256] = {};
    for (int modifier : c.modifiers) keys[modifier] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_EQ(engine().press_key(c.key, c.kind), c.command != 0) << c.key;
    int ran = 0;
    MSG message;
    while (PeekMessageW(&message, window(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      EXPECT_EQ(HIWORD(message.wParam), 1) << "not as an accelerator";
      ran = LOWORD(message.wParam);
    }
    EXPECT_EQ(ran, c.command) << c.key;
  }
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  host_->native_main_window()->accelerators = nullptr;
  DestroyAcceleratorTable(table);
}

TEST_F(EngineHostTest, NewWindowRequestsAreRefusedWithoutAWindowOrANavigation) {
  ASSERT_TRUE(open());
  for (const wchar_t* uri : {L"about:blank", L"https://app.example/popup",
                             L"blob:https://app.example/0b8e", L"https://elsewhere.example/"}) {
    EXPECT_TRUE(engine().request_new_window(uri));
  }
  EXPECT_TRUE(seen_.navigations.empty());
  EXPECT_TRUE(seen_.hand_offs.empty());
}

TEST_F(EngineHostTest, PageMessagesCarryTheSendingDocumentsAddress) {
  ASSERT_TRUE(open());
  engine().post_message(L"https://app.example/frame.html", L"{\"cmd\":\"a\"}", true);
  engine().post_message(L"https://other.example/", L"second", true);
  // Not a text, or from an address that does not parse: dropped.
  engine().post_message(L"https://app.example/", L"{\"an\":\"object\"}", false);
  engine().post_message(L"not an address", L"lost", true);
  EXPECT_THAT(seen_.messages, ElementsAre(Pair("{\"cmd\":\"a\"}", "https://app.example/frame.html"),
                                          Pair("second", "https://other.example/")));
}

TEST_F(EngineHostTest, IpcRequestsAreHandedOverAndAnsweredFromAnyThread) {
  ASSERT_TRUE(open());
  const int request = engine().request_resource(
      L"http://ipc.localhost/plugin%3Anotification%7Cnotify", L"POST",
      {{L"Content-Type", L"application/json"}, {L"Zentario-Invoke-Key", L"k\u00e9y"}},
      std::string("{\"title\":\"h\\u00e9\"}\0tail", 25));
  ASSERT_EQ(seen_.scheme_requests.size(), 1u);
  const SchemeRequest& seen = seen_.scheme_requests[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.uri, "http://ipc.localhost/plugin%3Anotification%7Cnotify");
  EXPECT_THAT(seen.headers, ElementsAre(Pair("Content-Type", "application/json"),
                                        Pair("Zentario-Invoke-Key", "k\xc3\xa9y")));
  EXPECT_EQ(seen.body, std::string("{\"title\":\"h\\u00e9\"}\0tail", 25));
  EXPECT_EQ(seen.webview_label, "main");
  EXPECT_FALSE(engine().resource_answer(request).completed) << "answered before the hook did";

  // Answered from a worker thread, twice: the first answer counts.
  std::thread worker([respond = seen_.responders[0]] {
    respond(SchemeResponse{200,
                           {{"Content-Type", "application/json"}, {"Zentario-Callback", "7"}},
                           std::string("{\"ok\":true}\0!", 13)});
    respond(SchemeResponse{500, {}, "late"});
  });
  worker.join();
  seen_.responders.clear();
  ASSERT_TRUE(pump_until([&] { return engine().resource_answer(request).completed; }));
  const auto answer = engine().resource_answer(request);
  ASSERT_TRUE(answer.has_response);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.reason, L"OK");
  EXPECT_EQ(answer.headers, L"Content-Type: application/json\r\nZentario-Callback: 7");
  EXPECT_EQ(answer.body, std::string("{\"ok\":true}\0!", 13));
}

TEST_F(EngineHostTest, IpcRequestsAnsweredInsideTheHookNeedNoDeferral) {
  ASSERT_TRUE(open());
  const int request = engine().request_resource(L"http://ipc.localhost/at-once", L"POST", {}, "");
  const auto answer = engine().resource_answer(request);
  EXPECT_FALSE(answer.deferred);
  ASSERT_TRUE(answer.has_response);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers, L"Content-Type: text/plain");
  EXPECT_EQ(answer.body, "now");
  // Nothing is left to end the request a second time.
  bool later_ran = false;
  host_->dispatcher().post([&later_ran] { later_ran = true; });
  ASSERT_TRUE(pump_until([&] { return later_ran; }));
  EXPECT_EQ(engine().resource_answer(request).status, 200);
}

// The body is read in chunks and reading stops once it is over the limit:
// a page cannot make the host hold an upload of any size.
TEST_F(EngineHostTest, AnIpcBodyOverTheLimitIsRefusedBeforeItIsReadInFull) {
  constexpr std::uint64_t kLimit = zentario::host::kMaxRequestBodyBytes;
  ASSERT_TRUE(open());
  const int at_limit = engine().request_resource_with_body_of(L"http://ipc.localhost/a", kLimit);
  ASSERT_EQ(seen_.scheme_requests.size(), 1u);
  EXPECT_EQ(seen_.scheme_requests[0].body.size(), kLimit);
  EXPECT_EQ(engine().resource_answer(at_limit).body_bytes_read, kLimit);
  seen_ = Seen{};

  const int over = engine().request_resource_with_body_of(L"http://ipc.localhost/b", 4 * kLimit);
  const auto answer = engine().resource_answer(over);
  EXPECT_TRUE(seen_.scheme_requests.empty()) << "the hook got the request";
  EXPECT_TRUE(answer.completed);
  ASSERT_TRUE(answer.has_response);
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.headers, kPlainTextAnswerHeaders);
  EXPECT_EQ(answer.body,
            "request body is larger than the limit of " + std::to_string(kLimit) + " bytes");
  EXPECT_GT(answer.body_bytes_read, kLimit);
  EXPECT_LE(answer.body_bytes_read, kLimit + 64 * 1024) << "read on past the limit";
}

TEST_F(EngineHostTest, RequestsLeftUnansweredOrNotForTheBridgeGetAnAnswerOfTheirOwn) {
  ASSERT_TRUE(open());
  // The hook drops its responder: the request ends with a 500 instead of
  // going on to the network.
  const int dropped = engine().request_resource(L"http://ipc.localhost/x", L"GET", {}, "");
  seen_.responders.clear();
  ASSERT_TRUE(pump_until([&] { return engine().resource_answer(dropped).completed; }));
  EXPECT_EQ(engine().resource_answer(dropped).status, 500);
  EXPECT_EQ(engine().resource_answer(dropped).headers, kPlainTextAnswerHeaders);

  // The internal scheme serves nothing, and the bridge never sees it.
  const int internal =
      engine().request_resource(L"http://zentario.localhost/index.html", L"GET", {}, "");
  EXPECT_TRUE(engine().resource_answer(internal).completed);
  EXPECT_EQ(engine().resource_answer(internal).status, 404);
  EXPECT_EQ(engine().resource_answer(internal).headers, kPlainTextAnswerHeaders);
  EXPECT_EQ(seen_.scheme_requests.size(), 1u);
}

TEST_F(EngineHostTest, RunScriptReachesTheTopDocumentFromAnyThreadUntilThePageClosesItself) {
  ASSERT_TRUE(open());
  std::thread worker([view = view_] { view->run_script("window.answer(1)"); });
  worker.join();
  ASSERT_TRUE(pump_until([] { return !engine().executed_scripts().empty(); }));
  EXPECT_THAT(engine().executed_scripts(), ElementsAre(L"window.answer(1)"));
  EXPECT_TRUE(view_->alive());

  // window.close() from the page: the view goes, the window stays.
  engine().request_close();
  ASSERT_TRUE(pump_until([] { return engine().closed(); }));
  EXPECT_FALSE(view_->alive());
  ASSERT_NE(host_->native_main_window(), nullptr);
  EXPECT_EQ(host_->native_main_window()->web_view, nullptr);
  EXPECT_TRUE(IsWindow(window()));
  view_->run_script("window.answer(2)");
  // Work posted after it runs after it.
  bool later_ran = false;
  host_->dispatcher().post([&later_ran] { later_ran = true; });
  ASSERT_TRUE(pump_until([&] { return later_ran; }));
  EXPECT_EQ(engine().executed_scripts().size(), 1u);

  // Closing the window ends the loop.
  PostMessageW(window(), WM_CLOSE, 0, 0);
  host_->run();
  EXPECT_EQ(host_->native_main_window(), nullptr);
}

// Closing the window before the engine is ready is an ordinary close: the
// creation does not fail, the view is dead and the loop ends.
TEST_F(EngineHostTest, AWindowClosedWhileTheEngineStartsEndsTheLoopWithoutAFailure) {
  engine().close_window_during_start();
  auto view = host_->open_main_window(options());
  ASSERT_TRUE(view) << view.error();
  EXPECT_FALSE((*view)->alive());
  EXPECT_EQ(host_->native_main_window(), nullptr);
  EXPECT_TRUE(engine().navigations().empty());
  host_->run();  // returns: the close asked the loop to end
}

TEST_F(EngineHostTest, AnEngineThatFailsToStartEndsTheCreationWithItsErrorAndNoWindow) {
  engine().reset(E_ACCESSDENIED);
  auto view = host_->open_main_window(options());
  ASSERT_FALSE(view);
  EXPECT_THAT(view.error(), StartsWith("WebView2 error: 0x80070005 "));
  EXPECT_EQ(host_->native_main_window(), nullptr);
  EXPECT_EQ(FindWindowW(L"ZentarioMainWindow", nullptr), nullptr);
}

}  // namespace
