// The Linux engine host in a real window under Xvfb with the real WebKitGTK,
// driven directly with recording hooks, against pages this test serves.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/engine_host.h"
#include "host/linux/native_window.h"
#include "test_server.h"
#include "x11_window.h"

namespace host = zentario::host;
namespace url = zentario::url;

namespace {

constexpr char kApp[] = "app.localhost";
constexpr char kOther[] = "other.localhost";

// Runs the main loop until `done` or a generous limit, which only guards
// against hanging: nothing here measures time.
bool pump_until(const std::function<bool()>& done, int seconds = 30) {
  const gint64 end = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

// Lets the engine finish what it started (for checks that something did
// NOT happen).
void settle(int milliseconds) {
  const gint64 end = g_get_monotonic_time() + gint64{milliseconds} * 1000;
  pump_until([&] { return g_get_monotonic_time() > end; });
}

std::string page(const std::string& body) {
  return "<!doctype html><html><body>" + body + "</body></html>";
}
std::string script(const std::string& code) { return "<script>" + code + "</script>"; }

struct Message {
  std::string text;
  std::string sender;
};

std::string application_identifier() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return "test." + name;
}

GtkWindow* only_toplevel(int* count = nullptr) {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  int windows = 0;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WINDOW(item->data);
      ++windows;
    }
  }
  g_list_free(toplevels);
  if (count != nullptr) *count = windows;
  return found;
}

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    view_.reset();
    engine_.reset();
    settle(50);
  }

  std::string app(const std::string& path) const { return server_.origin(kApp) + path; }
  std::string other(const std::string& path) const { return server_.origin(kOther) + path; }

  // The application host's pages stay; in-page content stays; everything
  // else is cancelled and handed on.
  host::NavigationVerdict decide(const url::Url& target) {
    asked_.push_back(target.href());
    const auto scheme = target.scheme();
    if ((scheme == "http" && target.hostname() == kApp) || scheme == "about" || scheme == "data" ||
        scheme == "blob") {
      return {};
    }
    return {host::NavigationDecision::Cancel, target.href()};
  }

  host::WindowOptions options(const std::string& path) {
    host::WindowOptions options;
    options.title = "ZENTARIO AI";
    options.width = 1280;
    options.height = 820;
    options.min_width = 380;
    options.min_height = 560;
    options.address = app(path);
    options.hooks.navigation = [this](const url::Url& target) { return decide(target); };
    options.hooks.hand_off = [this](const std::string& target) { hand_offs_.push_back(target); };
    options.hooks.page_message = [this](std::shared_ptr<host::WebView> view, std::string text,
                                        url::Url sender) {
      EXPECT_EQ(view->label(), "main");
      messages_.push_back({std::move(text), sender.href()});
    };
    options.hooks.drag = [this](const host::DragEvent& event) { drags_.push_back(event); };
    options.hooks.ipc_scheme = [this](std::shared_ptr<host::WebView>, host::SchemeRequest request,
                                      host::SchemeResponder respond) {
      on_scheme_request(request, respond);
    };
    return options;
  }

  void open(host::WindowOptions window_options) {
    auto created = host::create_engine_host({application_identifier(), std::nullopt});
    ASSERT_TRUE(created.ok()) << created.error();
    engine_ = std::move(*created);
    auto view = engine_->open_main_window(std::move(window_options));
    ASSERT_TRUE(view.ok()) << view.error();
    view_ = *view;
  }

  std::optional<Message> wait_message(const std::string& prefix) {
    std::optional<Message> found;
    pump_until([&] {
      for (const auto& message : messages_) {
        if (message.text.rfind(prefix, 0) == 0) {
          found = message;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::vector<Message> messages_from(const std::string& sender) const {
    std::vector<Message> found;
    for (const auto& message : messages_) {
      if (message.sender == sender) found.push_back(message);
    }
    return found;
  }

  virtual void on_scheme_request(const host::SchemeRequest& request,
                                 const host::SchemeResponder& respond) {
    scheme_requests_.push_back(request);
    respond({404, {}, {}});
  }

  TestServer server_;
  std::unique_ptr<host::EngineHost> engine_;
  std::shared_ptr<host::WebView> view_;
  std::vector<Message> messages_;
  std::vector<std::string> asked_;
  std::vector<std::string> hand_offs_;
  std::vector<host::DragEvent> drags_;
  std::vector<host::SchemeRequest> scheme_requests_;
};

TEST_F(WindowTest, ClientAreaMinimumSizeTitleAndIcon) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  auto window_options = options("/plain.html");
  window_options.icon = host::WindowIcon{2, 2, std::vector<std::uint8_t>(16, 0xff)};
  open(std::move(window_options));
  ASSERT_TRUE(wait_message("loaded"));

  GtkWindow* window = engine_->native_main_window()->window;
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(window), "ZENTARIO AI");
  GdkPixbuf* icon = gtk_window_get_icon(window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);

  X11WindowFacts facts;
  ASSERT_TRUE(read_x11_window(window, &facts));
  EXPECT_EQ(facts.width, 1280);
  EXPECT_EQ(facts.height, 820);
  ASSERT_TRUE(facts.has_min_size);
  EXPECT_EQ(facts.min_width, 380);
  EXPECT_EQ(facts.min_height, 560);

  // The web view fills the window.
  GtkAllocation allocation;
  gtk_widget_get_allocation(engine_->native_main_window()->web_view, &allocation);
  EXPECT_EQ(allocation.width, 1280);
  EXPECT_EQ(allocation.height, 820);
}

TEST_F(WindowTest, PageScriptsRunInOrderInEveryFrameBeforeThePagesOwn) {
  const std::string report = "ipc.postMessage('order ' + JSON.stringify(window.__order))";
  server_.page("/order.html",
               page(script(report) + "<iframe src='" + other("/frame-order.html") + "'></iframe>" +
                    "<iframe srcdoc=\"<script>" + report + "</script>\"></iframe>"));
  server_.page("/frame-order.html", page(script(report)));
  auto window_options = options("/order.html");
  window_options.page_scripts = {
      {"window.__order = (window.__order || []).concat('first');", false},
      {"window.__order = (window.__order || []).concat('second');", true}};
  open(std::move(window_options));
  ASSERT_TRUE(pump_until([&] { return messages_.size() >= 3; }));
  settle(200);

  std::vector<std::string> senders;
  for (const auto& message : messages_) {
    EXPECT_EQ(message.text, "order [\"first\",\"second\"]") << message.sender;
    senders.push_back(message.sender);
  }
  std::sort(senders.begin(), senders.end());
  std::vector<std::string> expected{"about:srcdoc", app("/order.html"), other("/frame-order.html")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(senders, expected);
}

TEST_F(WindowTest, IpcGlobalIsFrozenAndReadOnly) {
  server_.page("/ipc.html", page(script(R"(
    var descriptor = Object.getOwnPropertyDescriptor(window, 'ipc');
    var original = ipc.postMessage;
    window.ipc = null;
    try { ipc.postMessage = null; } catch (e) {}
    try { delete window.ipc; } catch (e) {}
    ipc.postMessage('checks ' + JSON.stringify([Object.isFrozen(ipc), descriptor.writable,
        descriptor.configurable, Object.keys(ipc), ipc.postMessage === original]));
    ipc.postMessage(42);
  )")));
  open(options("/ipc.html"));
  auto checks = wait_message("checks ");
  ASSERT_TRUE(checks);
  EXPECT_EQ(checks->text, "checks [true,false,false,[\"postMessage\"],true]");
  // Whatever the page passes arrives as text.
  ASSERT_TRUE(wait_message("42"));
}

TEST_F(WindowTest, TheSenderIsTheFrameThatReallySentTheText) {
  server_.page("/forge.html", page(script("ipc.postMessage('from-top')") + "<iframe src='" +
                                   other("/forge-frame.html") + "'></iframe>"));
  server_.page("/forge-frame.html", page(script(R"(
    try {
      Object.defineProperty(Location.prototype, 'href', { get: function () { return 'http://app.localhost/'; } });
    } catch (e) {}
    try {
      Object.defineProperty(location, 'href', { get: function () { return 'http://app.localhost/'; } });
    } catch (e) {}
    window.dispatchEvent(new CustomEvent('__zentario_ipc_message__', { detail: 'forged-event' }));
    try {
      parent.dispatchEvent(new CustomEvent('__zentario_ipc_message__', { detail: 'through-parent' }));
    } catch (e) {
      ipc.postMessage('parent-refused');
    }
    history.replaceState(null, '', '/forge-frame.html?moved');
    ipc.postMessage('handler ' + typeof (window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.zentarioPageMessage));
    ipc.postMessage('from-frame');
  )")));
  open(options("/forge.html"));
  ASSERT_TRUE(wait_message("from-frame"));
  ASSERT_TRUE(wait_message("from-top"));
  settle(200);

  // Each text carries the address its frame had when it was posted.
  for (const auto& message : messages_) {
    if (message.text == "from-top") {
      EXPECT_EQ(message.sender, app("/forge.html"));
    } else if (message.text == "forged-event" || message.text == "parent-refused") {
      EXPECT_EQ(message.sender, other("/forge-frame.html")) << message.text;
    } else {
      EXPECT_EQ(message.sender, other("/forge-frame.html?moved")) << message.text;
    }
  }
  EXPECT_TRUE(wait_message("parent-refused"));
  EXPECT_TRUE(wait_message("forged-event"));
  EXPECT_EQ(wait_message("handler ")->text, "handler undefined");
  EXPECT_EQ(messages_from(app("/forge.html")).size(), 1u);
}

TEST_F(WindowTest, NewWindowRequestsOpenNothing) {
  server_.page("/open.html", page(R"(<a id="blank" target="_blank" href="/popup-link.html"
      style="display:block;width:100%;height:600px">link</a>)" +
                                  script(R"(
    var unprompted = window.open('/popup-script.html');
    document.addEventListener('click', function () {
      var prompted = window.open('/popup-click.html');
      ipc.postMessage('clicked ' + (prompted === null) + ' ' + (unprompted === null));
    });
    ipc.postMessage('ready');
  )")));
  open(options("/open.html"));
  ASSERT_TRUE(wait_message("ready"));
  GtkWindow* window = engine_->native_main_window()->window;
  ASSERT_TRUE(click_x11_window(window, 200, 200));
  auto clicked = wait_message("clicked ");
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->text, "clicked true true");
  settle(1000);

  int windows = 0;
  only_toplevel(&windows);
  EXPECT_EQ(windows, 1);
  for (const char* path : {"/popup-link.html", "/popup-script.html", "/popup-click.html"}) {
    EXPECT_FALSE(server_.saw(kApp, path)) << path;
  }
  view_->run_script("ipc.postMessage('still ' + location.href)");
  auto still = wait_message("still ");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->text, "still " + app("/open.html"));
  EXPECT_TRUE(hand_offs_.empty());
}

TEST_F(WindowTest, ACloseRequestLeavesTheWindowOpenAndEmpty) {
  server_.page("/close.html", page(script("ipc.postMessage('closing'); window.close();")));
  open(options("/close.html"));
  ASSERT_TRUE(wait_message("closing"));
  ASSERT_TRUE(pump_until([&] { return !view_->alive(); }));
  settle(300);

  GtkWindow* window = engine_->native_main_window()->window;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window)), nullptr);
  EXPECT_EQ(engine_->native_main_window()->web_view, nullptr);
  // A script for a view that is gone is dropped, from any thread.
  std::thread([view = view_] { view->run_script("ipc.postMessage('late')"); }).join();
  settle(200);
  EXPECT_FALSE(
      std::any_of(messages_.begin(), messages_.end(), [](auto& m) { return m.text == "late"; }));
}

TEST_F(WindowTest, ClosingTheWindowEndsRun) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  open(options("/plain.html"));
  ASSERT_TRUE(wait_message("loaded"));
  GtkWindow* window = engine_->native_main_window()->window;
  engine_->dispatcher().post([window] { gtk_window_close(window); });
  engine_->run();  // returns once the window is gone
  EXPECT_EQ(engine_->native_main_window(), nullptr);
}

TEST_F(WindowTest, ScriptsAndWorkPostedFromAnyThreadRunOnTheUiThread) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  open(options("/plain.html"));
  ASSERT_TRUE(wait_message("loaded"));
  const std::thread::id ui = std::this_thread::get_id();
  std::optional<std::thread::id> ran_on;
  std::thread([&] {
    engine_->dispatcher().post([&] { ran_on = std::this_thread::get_id(); });
    view_->run_script("ipc.postMessage('ran ' + location.pathname)");
  }).join();
  auto ran = wait_message("ran ");
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->text, "ran /plain.html");
  ASSERT_TRUE(ran_on);
  EXPECT_EQ(*ran_on, ui);
}

// Navigation: the hook sees main-frame navigations only, hand-offs happen once.

TEST_F(WindowTest, ACrossOriginIframeLoadsInsideThePage) {
  server_.page("/with-frame.html", page("<iframe src='" + other("/frame.html") + "'></iframe>"));
  server_.page("/frame.html", page(script("ipc.postMessage('frame-loaded')")));
  open(options("/with-frame.html"));
  auto loaded = wait_message("frame-loaded");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->sender, other("/frame.html"));
  EXPECT_TRUE(hand_offs_.empty());
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), other("/frame.html")), 0);
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), app("/with-frame.html")), 1);
}

TEST_F(WindowTest, NavigationsThatLeaveTheApplicationNeverShowAndAreHandedOnOnce) {
  server_.page("/nav.html", page(script("ipc.postMessage('ready')")));
  server_.page("/foreign.html", page(script("ipc.postMessage('foreign-shown')")));
  const std::string foreign = other("/foreign.html");
  struct Case {
    std::string name;
    std::string target;      // assigned to location.href
    std::string handed_off;  // expected, once
  };
  const std::vector<Case> cases = {
      {"foreign host", foreign, foreign},
      {"redirect to a foreign host",
       app("/redirect?to=") + g_uri_escape_string(foreign.c_str(), nullptr, FALSE), foreign},
      {"mail address", "mailto:someone@example.org", "mailto:someone@example.org"},
      {"external-open request", "zentario-open:https%3A%2F%2Fexample.org%2F",
       "zentario-open:https%3A%2F%2Fexample.org%2F"},
  };
  open(options("/nav.html"));
  ASSERT_TRUE(wait_message("ready"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hand_offs_.clear();
    messages_.clear();
    view_->run_script("location.href = " + std::string("'") + c.target + "'");
    ASSERT_TRUE(pump_until([&] { return !hand_offs_.empty(); }));
    settle(500);
    EXPECT_EQ(hand_offs_, std::vector<std::string>{c.handed_off});
    view_->run_script("ipc.postMessage('still ' + location.href)");
    auto still = wait_message("still ");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->text, "still " + app("/nav.html"));
    for (const auto& message : messages_) EXPECT_NE(message.text, "foreign-shown");
  }
}

TEST_F(WindowTest, NavigationsWithinTheApplicationGoAhead) {
  server_.page("/nav.html", page(script("ipc.postMessage('ready')")));
  server_.page("/next.html", page(script("ipc.postMessage('next ' + location.href)")));
  open(options("/nav.html"));
  ASSERT_TRUE(wait_message("ready"));
  view_->run_script("location.href = '/redirect?to=%2Fnext.html'");
  auto next = wait_message("next ");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "next " + app("/next.html"));
  EXPECT_TRUE(hand_offs_.empty());
}

}  // namespace

int main(int argc, char** argv) {
  // A profile root of the test's own; every test gets its own profile in it.
  std::string root =
      std::filesystem::temp_directory_path() / ("host-window-test-" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return status;
}
