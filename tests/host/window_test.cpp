// The Linux engine host in a real window under Xvfb with the real WebKitGTK,
// driven directly with recording hooks, against pages this test serves.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/linux/glib_ptr.h"
#include "host/engine_host.h"
#include "host/linux/native_window.h"
#include "support/pump_until.h"
#include "test_server.h"
#include "x11_window.h"

namespace glib = zentario::glib;
namespace host = zentario::host;
namespace url = zentario::url;

namespace {

constexpr char kApp[] = "app.localhost";
constexpr char kOther[] = "other.localhost";

using zentario::testing::pump_until;

// Runs the main loop until it has run everything that was ready: an idle
// callback added now runs only after the sources of higher priority and the
// idle work queued before it (the host's posted work included).
bool until_idle() {
  // The flag lives on this frame and the callback gets its address; the result is what pump_until
  // reports for that flag becoming true, and ASSERT_TRUE(until_idle()) relies on that.
  bool ran = false;
  g_idle_add(
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        // Removing the source makes the callback run once, so it sets the flag a single time and
        // is not called again.
        return G_SOURCE_REMOVE;
      },
      &ran);
  return pump_until([&] { return ran; });
}

// The body is spliced in without escaping, so callers pass ready-made markup, often built with
// script().
std::string page(const std::string& body) {
  return "<!doctype html><html><body>" + body + "</body></html>";
}
std::string script(const std::string& code) { return "<script>" + code + "</script>"; }

// sender is the href of the posting frame as the hook received it, so one frame can show up under
// two senders if its address changes in between.
struct Message {
  std::string text;
  std::string sender;
};

// Gives each test its own identifier built from its name, for example
// "test.ClosingTheWindowEndsRun"; together with the XDG_DATA_HOME set in main, each test gets a
// profile of its own.
std::string application_identifier() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return "test." + name;
}

// Counts only visible toplevels, so hidden windows are left out; when several are visible, the one
// returned is the last in GTK's list. The GList is freed by glib::Owned, but the windows it points
// to are not.
GtkWindow* only_toplevel(int* count = nullptr) {
  const glib::Owned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
  GtkWindow* found = nullptr;
  int windows = 0;
  for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WINDOW(item->data);
      ++windows;
    }
  }
  if (count != nullptr) *count = windows;
  return found;
}

class WindowTest : public ::testing::Test {
 protected:
  // The view is released before the engine that made it; the idle pass then runs whatever either
  // of them queued on the main loop, so that work does not run during the next test.
  void TearDown() override {
    view_.reset();
    engine_.reset();
    until_idle();
  }

  // Both hosts are answered by the same TestServer, so these two helpers give one server two
  // origins for the same-site and cross-origin checks.
  std::string app(const std::string& path) const { return server_.origin(kApp) + path; }
  std::string other(const std::string& path) const { return server_.origin(kOther) + path; }

  // The application host's pages stay; in-page content stays; everything
  // else is cancelled and handed on.
  host::NavigationVerdict decide(const url::Url& target) {
    // Every question the host asks is recorded, and the navigation tests count it; the hook may be
    // asked more than once for the same load.
    asked_.push_back(target.href());
    const auto scheme = target.scheme();
    // The host check compares the hostname only, so any port on app.localhost over plain http goes
    // ahead; https on the same host, or any http address on other.localhost, falls through and is
    // cancelled.
    if ((scheme == "http" && target.hostname() == kApp) || scheme == "about" || scheme == "data" ||
        scheme == "blob") {
      // A default-built verdict lets the navigation proceed, as
      // NavigationsWithinTheApplicationGoAhead shows.
      return {};
    }
    // The cancelled target's href becomes the hand-off, and the hand_off hook records it in
    // hand_offs_; the navigation tests expect exactly one such entry for each attempt.
    return {host::NavigationDecision::Cancel, target.href()};
  }

  // Defaults shared by most tests; each hook records into one of the vectors below, and the tests
  // read those vectors after pumping the main loop.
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
                                        url::Url sender, host::PageReply) {
      // Every page message in these tests must come from the view that open_main_window labels
      // "main".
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

  // The engine host is built from the per-test identifier and no trusted certificate; a failed
  // ASSERT here only leaves open(), so engine_ or view_ can stay empty.
  void open(host::WindowOptions window_options) {
    auto created = host::create_engine_host({application_identifier(), std::nullopt});
    ASSERT_TRUE(created.ok()) << created.error();
    engine_ = std::move(*created);
    auto view = engine_->open_main_window(std::move(window_options));
    ASSERT_TRUE(view.ok()) << view.error();
    view_ = *view;
  }

  // Messages are never consumed, so a text that arrived earlier matches at once; the first match
  // in arrival order is returned. If pump_until gives up, the result is empty.
  std::optional<Message> wait_message(const std::string& prefix) {
    std::optional<Message> found;
    pump_until([&] {
      for (const auto& message : messages_) {
        // rfind with position 0 looks for the prefix only at the start: "ran /plain.html" matches
        // "ran ", but "x ran" does not.
        if (message.text.rfind(prefix, 0) == 0) {
          found = message;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // A message the main frame posts now: the page's frames send their texts
  // in order, so once it has arrived every text posted before it has too.
  // For checks that something was NOT posted; the sentinel itself is taken
  // out of messages_ again.
  bool flush_page_messages() {
    // The counter makes each sentinel unique ("sentinel 1", "sentinel 2", ...), so a later call
    // never mistakes the text of an earlier one for its own. The text has no quote, so it fits
    // inside the single-quoted script literal.
    const std::string sentinel = "sentinel " + std::to_string(++sentinels_);
    view_->run_script("ipc.postMessage('" + sentinel + "')");
    const auto is_sentinel = [&](const Message& m) { return m.text == sentinel; };
    if (!pump_until([&] { return std::any_of(messages_.begin(), messages_.end(), is_sentinel); })) {
      return false;
    }
    // Removing every copy of the sentinel keeps the checks that walk all of messages_ from seeing
    // it.
    messages_.erase(std::remove_if(messages_.begin(), messages_.end(), is_sentinel),
                    messages_.end());
    return true;
  }

  // This is an exact string match, so a frame that moved to "...?moved" counts as a different
  // sender.
  std::vector<Message> messages_from(const std::string& sender) const {
    std::vector<Message> found;
    for (const auto& message : messages_) {
      if (message.sender == sender) found.push_back(message);
    }
    return found;
  }

  // By default every ipc-scheme request is recorded and answered at once with a 404, with no
  // headers and no body; SchemeTest overrides this to answer from another thread.
  virtual void on_scheme_request(const host::SchemeRequest& request,
                                 const host::SchemeResponder& respond) {
    scheme_requests_.push_back(request);
    respond({404, {}, {}});
  }

  // TestServer is declared first, so it is destroyed last, after the engine and the view that load
  // pages from it.
  TestServer server_;
  std::unique_ptr<host::EngineHost> engine_;
  std::shared_ptr<host::WebView> view_;
  std::vector<Message> messages_;
  std::vector<std::string> asked_;
  std::vector<std::string> hand_offs_;
  std::vector<host::DragEvent> drags_;
  std::vector<host::SchemeRequest> scheme_requests_;
  // Numbers the sentinels of flush_page_messages within one test.
  int sentinels_ = 0;
};

TEST_F(WindowTest, ClientAreaMinimumSizeTitleAndIcon) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  auto window_options = options("/plain.html");
  // 16 bytes for 2 × 2 pixels gives four bytes per pixel.
  window_options.icon = host::WindowIcon{2, 2, std::vector<std::uint8_t>(16, 0xff)};
  open(std::move(window_options));
  // Waiting for the page's message means the window has been shown and its page is running before
  // its native state is read.
  ASSERT_TRUE(wait_message("loaded"));

  GtkWindow* window = engine_->native_main_window()->window;
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(window), "ZENTARIO AI");
  GdkPixbuf* icon = gtk_window_get_icon(window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);

  // The size and minimum-size hints are read from the X server rather than GTK, so they show what
  // the window manager was told.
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
  // The page has three frames that each report: the top page, a cross-origin iframe, and a srcdoc
  // iframe, whose sender is "about:srcdoc".
  server_.page("/order.html",
               page(script(report) + "<iframe src='" + other("/frame-order.html") + "'></iframe>" +
                    "<iframe srcdoc=\"<script>" + report + "</script>\"></iframe>"));
  server_.page("/frame-order.html", page(script(report)));
  auto window_options = options("/order.html");
  window_options.page_scripts = {
      {"window.__order = (window.__order || []).concat('first');", false},
      {"window.__order = (window.__order || []).concat('second');", true}};
  open(std::move(window_options));
  // One report per frame, so three messages are needed; flushing afterwards would show a fourth if
  // a frame reported twice.
  ASSERT_TRUE(pump_until([&] { return messages_.size() >= 3; }));
  ASSERT_TRUE(flush_page_messages());  // a script run twice would show now

  std::vector<std::string> senders;
  for (const auto& message : messages_) {
    EXPECT_EQ(message.text, "order [\"first\",\"second\"]") << message.sender;
    senders.push_back(message.sender);
  }
  // Frames report in no fixed order, so both lists are sorted before comparing.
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
  // In order, the array reads: ipc is frozen, the window property is neither writable nor
  // configurable, postMessage is its only key, and the method survived the attempt to overwrite
  // it.
  EXPECT_EQ(checks->text, "checks [true,false,false,[\"postMessage\"],true]");
  // Whatever the page passes arrives as text.
  ASSERT_TRUE(wait_message("42"));
}

// The frame tries to pass for the application: it rewrites location's href getters, dispatches the
// host's event name itself, and pushes that event into its cross-origin parent, then moves its own
// address before posting more.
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
  // The flush makes sure nothing the frame sent is still on its way before every message is
  // checked.
  ASSERT_TRUE(flush_page_messages());

  // Each text carries the address its frame had when it was posted.
  for (const auto& message : messages_) {
    // Sorted by when the frame posted: before replaceState the sender is the plain frame address,
    // after it the sender is the "?moved" address, and the top page keeps its own address.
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
  // The top page posts only "from-top", so the event dispatched into the parent never reached the
  // host as a message from the top frame.
  EXPECT_EQ(messages_from(app("/forge.html")).size(), 1u);
}

TEST_F(WindowTest, NewWindowRequestsOpenNothing) {
  // The link is as wide as the page and 600 pixels tall, so the click at (200, 200) lands on it
  // and also reaches the document's click listener.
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
  // A real X click makes the second window.open a user-prompted one, unlike the one the script
  // makes while loading.
  ASSERT_TRUE(click_x11_window(window, 200, 200));
  auto clicked = wait_message("clicked ");
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->text, "clicked true true");
  // The click's requests for new windows reached the host before a script
  // run after them reports back; a window the host made for one would exist
  // by the time the main loop is idle.
  ASSERT_TRUE(flush_page_messages());
  ASSERT_TRUE(until_idle());

  int windows = 0;
  only_toplevel(&windows);
  // The main window is the only visible toplevel, so no popup window was made for the link or for
  // either window.open call.
  EXPECT_EQ(windows, 1);
  // The server never saw any of the three popup addresses, so none of them was loaded in a hidden
  // view either.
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
  // Closing from the page ends the view; the host's native window outlives it, as the checks below
  // show.
  ASSERT_TRUE(pump_until([&] { return !view_->alive(); }));
  ASSERT_TRUE(until_idle());  // whatever the host does after the close has run

  GtkWindow* window = engine_->native_main_window()->window;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  // The window has lost its child and the host has cleared its web_view pointer, so the window
  // stays on screen without any page in it.
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window)), nullptr);
  EXPECT_EQ(engine_->native_main_window()->web_view, nullptr);
  // A script for a view that is gone is dropped, from any thread.
  std::thread([view = view_] { view->run_script("ipc.postMessage('late')"); }).join();
  ASSERT_TRUE(until_idle());  // the script's hop to the UI thread has run
  EXPECT_FALSE(
      std::any_of(messages_.begin(), messages_.end(), [](auto& m) { return m.text == "late"; }));
}

TEST_F(WindowTest, ClosingTheWindowEndsRun) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  open(options("/plain.html"));
  ASSERT_TRUE(wait_message("loaded"));
  GtkWindow* window = engine_->native_main_window()->window;
  // gtk_window_close is posted to the dispatcher rather than called directly; its effect needs the
  // main loop, which only engine_->run() turns from here.
  engine_->dispatcher().post([window] { gtk_window_close(window); });
  engine_->run();  // returns once the window is gone
  EXPECT_EQ(engine_->native_main_window(), nullptr);
}

TEST_F(WindowTest, TheWindowMayBeOpenedFromWorkPostedBeforeRun) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  auto created = host::create_engine_host({application_identifier(), std::nullopt});
  ASSERT_TRUE(created.ok()) << created.error();
  engine_ = std::move(*created);
  auto window_options = options("/plain.html");
  // This hook replaces the default: it records the first message and closes the window, which is
  // what lets run() below return.
  window_options.hooks.page_message = [this](std::shared_ptr<host::WebView>, std::string text,
                                             url::Url sender, host::PageReply) {
    messages_.push_back({text, sender.href()});
    gtk_window_close(engine_->native_main_window()->window);
  };
  // The work is posted before run() starts and captures window_options by reference; the test's
  // locals live until run() returns, so it can still read them.
  engine_->dispatcher().post([&] {
    auto view = engine_->open_main_window(std::move(window_options));
    ASSERT_TRUE(view.ok()) << view.error();
    view_ = *view;
  });
  engine_->run();  // opens the window, loads the page, ends when it closes
  // Exactly one message arrives because the hook closes the window on the first one, and run()
  // then returns.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "loaded");
}

TEST_F(WindowTest, ScriptsAndWorkPostedFromAnyThreadRunOnTheUiThread) {
  server_.page("/plain.html", page(script("ipc.postMessage('loaded')")));
  open(options("/plain.html"));
  ASSERT_TRUE(wait_message("loaded"));
  const std::thread::id ui = std::this_thread::get_id();
  std::optional<std::thread::id> ran_on;
  // Both calls are made from a worker thread that is joined before waiting, so everything they
  // queued for the UI thread is already posted.
  std::thread([&] {
    engine_->dispatcher().post([&] { ran_on = std::this_thread::get_id(); });
    view_->run_script("ipc.postMessage('ran ' + location.pathname)");
  }).join();
  auto ran = wait_message("ran ");
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->text, "ran /plain.html");
  // ran_on is read only after the script's message has arrived, and the test expects the work
  // posted before the script to have run on the UI thread by then.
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
  // The iframe's load never reached the navigation hook at all, which is how a cross-origin frame
  // stays inside a page that decide() would otherwise hand on.
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), other("/frame.html")), 0);
  // Asked as the load starts and again at its answer: deciding is repeatable.
  EXPECT_GE(std::count(asked_.begin(), asked_.end(), app("/with-frame.html")), 1);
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
  // The four targets are a foreign host, an app-host redirect that ends on a foreign host, a mail
  // address, and an external-open request; the last two are expected to be handed on exactly as
  // written, percent escapes included.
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
    // Each case starts from empty records, so its checks see only its own hand-offs and messages.
    hand_offs_.clear();
    messages_.clear();
    view_->run_script("location.href = " + std::string("'") + c.target + "'");
    // The first hand-off shows that the hook refused the navigation; the sentinel below then
    // checks that nothing further happened.
    ASSERT_TRUE(pump_until([&] { return !hand_offs_.empty(); }));
    // The sentinel: a script run now reaches the page after the engine has
    // acted on the decision, so its answer comes after a second hand-off of
    // this navigation or the start of a load of its target.
    view_->run_script("ipc.postMessage('still ' + location.href)");
    auto still = wait_message("still ");
    ASSERT_TRUE(still);
    // Exactly one entry: a second hand-off of the same navigation, or a different target, fails
    // here.
    EXPECT_EQ(hand_offs_, std::vector<std::string>{c.handed_off});
    EXPECT_FALSE(
        webkit_web_view_is_loading(WEBKIT_WEB_VIEW(engine_->native_main_window()->web_view)));
    EXPECT_EQ(still->text, "still " + app("/nav.html"));
    for (const auto& message : messages_) EXPECT_NE(message.text, "foreign-shown");
  }
}

TEST_F(WindowTest, NavigationsWithinTheApplicationGoAhead) {
  server_.page("/nav.html", page(script("ipc.postMessage('ready')")));
  server_.page("/next.html", page(script("ipc.postMessage('next ' + location.href)")));
  open(options("/nav.html"));
  ASSERT_TRUE(wait_message("ready"));
  // The redirect target is the escaped path "/next.html" on the app host, so both the first
  // request and the redirected one pass decide() and no hand-off is made.
  view_->run_script("location.href = '/redirect?to=%2Fnext.html'");
  auto next = wait_message("next ");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "next " + app("/next.html"));
  EXPECT_TRUE(hand_offs_.empty());
}

// The "ipc" scheme: requests reach the hook whole; answers come from any thread.

class SchemeTest : public WindowTest {
 protected:
  // Every request is recorded first. Answers come from a detached thread that holds its own copies
  // of the responder and the body, because the request object belongs to this call.
  void on_scheme_request(const host::SchemeRequest& request,
                         const host::SchemeResponder& respond) override {
    scheme_requests_.push_back(request);
    // The responder goes out of scope without being called; the page then sees its fetch rejected
    // rather than left hanging.
    if (request.uri == "ipc://localhost/unanswered") return;  // the responder is dropped unanswered
    // Answered from a worker thread, as command work is.
    std::thread([respond, body = request.body] {
      respond({201,
               {{"Content-Type", "application/octet-stream"},
                {"Access-Control-Allow-Origin", "*"},
                {"Access-Control-Expose-Headers", "Zentario-Response"},
                {"Zentario-Response", "ok"}},
               "echo:" + body});
    }).detach();
  }
};

// Header names are compared case-insensitively in ASCII, as HTTP names are.
std::string header(const host::Headers& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  // The marker keeps a missing header apart from one whose value is empty when a check fails.
  return "(absent)";
}

TEST_F(SchemeTest, RequestsReachTheHookAndAnswersFromAnyThreadReachThePage) {
  server_.page("/fetch.html", page(script(R"(
    function bytes(buffer) { return Array.from(new Uint8Array(buffer)).join(','); }
    fetch('ipc://localhost/plugin%3Aapp%7Cname', { method: 'POST',
        headers: { 'Content-Type': 'application/octet-stream', 'Zentario-Invoke-Key': 'key' },
        body: new Uint8Array([0, 255, 1, 128]) })
      .then(function (r) { return r.arrayBuffer().then(function (b) {
        ipc.postMessage('answer ' + r.status + ' ' + r.headers.get('Zentario-Response') + ' ' + bytes(b)); }); })
      .catch(function (e) { ipc.postMessage('answer failed ' + e); });
    fetch('ipc://localhost/unanswered', { method: 'POST', body: 'x' })
      .then(function (r) { ipc.postMessage('unanswered ' + r.status); },
            function () { ipc.postMessage('unanswered rejected'); });
    fetch('zentario://localhost/index.html')
      .then(function (r) { ipc.postMessage('internal ' + r.status); },
            function (e) { ipc.postMessage('internal failed ' + e); });
  )")));
  open(options("/fetch.html"));
  auto answer = wait_message("answer ");
  ASSERT_TRUE(answer);
  // The echoed body is the bytes of "echo:" (101, 99, 104, 111, 58) followed by the four bytes the
  // page sent (0, 255, 1, 128).
  EXPECT_EQ(answer->text, "answer 201 ok 101,99,104,111,58,0,255,1,128");
  auto unanswered = wait_message("unanswered ");
  ASSERT_TRUE(unanswered);
  EXPECT_EQ(unanswered->text, "unanswered rejected");
  auto internal = wait_message("internal ");
  ASSERT_TRUE(internal);
  // In this setup the fetch of the zentario address resolves with a 404 status instead of failing.
  EXPECT_EQ(internal->text, "internal 404");

  auto request = std::find_if(scheme_requests_.begin(), scheme_requests_.end(), [](auto& r) {
    return r.uri == "ipc://localhost/plugin%3Aapp%7Cname";
  });
  ASSERT_NE(request, scheme_requests_.end());
  EXPECT_EQ(request->method, "POST");
  // The body contains a NUL byte, so the expected string is built with an explicit length of 4.
  EXPECT_EQ(request->body, std::string("\x00\xff\x01\x80", 4));
  EXPECT_EQ(request->webview_label, "main");
  EXPECT_EQ(header(request->headers, "Zentario-Invoke-Key"), "key");
  // Set by the engine; the page cannot choose it.
  EXPECT_EQ(header(request->headers, "Origin"), server_.origin(kApp));
}

// File drops from another application go to the hook; the page sees nothing.

void offer_file(GtkWidget* /*source*/, GdkDragContext* /*context*/, GtkSelectionData* data,
                guint /*info*/, guint /*time*/, gpointer /*unused*/) {
  // A single URI with a percent-escaped space; the drag hook is expected to report it decoded, as
  // the path "/tmp/dropped file.txt".
  gchar* uris[] = {const_cast<gchar*>("file:///tmp/dropped%20file.txt"), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

TEST_F(WindowTest, FileDropsAreReportedToTheHookAndNeverReachThePage) {
  server_.page("/drop.html", page(script(R"(
    ['dragenter', 'dragover', 'drop', 'dragleave'].forEach(function (type) {
      window.addEventListener(type, function () { ipc.postMessage('page saw ' + type); }, true);
    });
    ipc.postMessage('ready');
  )")));
  open(options("/drop.html"));
  ASSERT_TRUE(wait_message("ready"));
  GtkWindow* window = engine_->native_main_window()->window;

  // Another window offers a file, the way a file manager does.
  GtkWidget* source_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // A 200 × 200 event box gives the drag source an area to press in; the drag starts at (100,
  // 100), in its middle.
  GtkWidget* source = gtk_event_box_new();
  gtk_widget_set_size_request(source, 200, 200);
  gtk_container_add(GTK_CONTAINER(source_window), source);
  // Offering only text/uri-list with the copy action makes it a plain file drag.
  GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
  g_signal_connect(source, "drag-data-get", G_CALLBACK(offer_file), nullptr);
  // The source window is placed apart from the main window so that pointer positions inside it
  // never fall on the web view.
  gtk_window_move(GTK_WINDOW(source_window), 1400, 100);
  gtk_widget_show_all(source_window);
  // What the source saw of the drag: each step below waits for its effect.
  struct SourceSide {
    // Reset at the start of each drag; every step waits for its own flag before it moves on.
    int presses = 0;
    bool began = false;
    bool ended = false;
  } seen;
  g_signal_connect(source, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, SourceSide* side) -> gboolean {
                     ++side->presses;
                     return FALSE;
                   }),
                   &seen);
  g_signal_connect(
      source, "drag-begin",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, SourceSide* side) { side->began = true; }),
      &seen);
  g_signal_connect(
      source, "drag-end",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, SourceSide* side) { side->ended = true; }),
      &seen);
  // Pointer moves are given relative to the source window, so the test waits until the window is
  // mapped and actually sits at the requested origin.
  ASSERT_TRUE(pump_until([&] {
    int x = 0;
    int y = 0;
    if (!gtk_widget_get_mapped(source_window)) return false;
    gdk_window_get_origin(gtk_widget_get_window(source_window), &x, &y);
    return x == 1400 && y == 100;
  }));

  // A negative x means any position; otherwise the last event must have exactly that x, which ties
  // each Over event to its own pointer step.
  const auto last_drag_is = [&](host::DragEventKind kind, double x = -1) {
    return pump_until([&] {
      return !drags_.empty() && drags_.back().kind == kind && (x < 0 || drags_.back().x == x);
    });
  };
  auto drag_to = [&](bool drop) {
    seen = {};
    // The press lands inside the source, and then a 30-pixel move (100 to 70) starts the drag.
    move_pointer_x11(GTK_WINDOW(source_window), 100, 100);
    press_button_x11(window, true);
    ASSERT_TRUE(pump_until([&] { return seen.presses > 0; }));
    move_pointer_x11(GTK_WINDOW(source_window), 70, 100);  // past the drag threshold
    ASSERT_TRUE(pump_until([&] { return seen.began; }));
    // Entering the web view at (300, 300) must produce Entered before any Over event.
    move_pointer_x11(window, 300, 300);
    ASSERT_TRUE(last_drag_is(host::DragEventKind::Entered));
    // Ten steps of 10 pixels end at 300 + 10 × 10 = 400, the x the dropped event is expected to
    // carry.
    for (int step = 1; step <= 10; ++step) {
      move_pointer_x11(window, 300 + step * 10, 300);
      ASSERT_TRUE(last_drag_is(host::DragEventKind::Over, 300 + step * 10)) << step;
    }
    // Without a drop, the pointer goes back over the source before the release, so the hook sees
    // Left and the drag comes to nothing.
    if (!drop) {
      move_pointer_x11(GTK_WINDOW(source_window), 100, 100);
      ASSERT_TRUE(last_drag_is(host::DragEventKind::Left));
    }
    press_button_x11(window, false);
    // The source hears of the end last: after the drop was taken, or after
    // the drag came to nothing over the source.
    ASSERT_TRUE(pump_until([&] { return seen.ended; }));
  };

  ASSERT_NO_FATAL_FAILURE(drag_to(true));
  ASSERT_GE(drags_.size(), 2u);
  EXPECT_EQ(drags_.front().kind, host::DragEventKind::Entered);
  EXPECT_EQ(drags_.front().paths, std::vector<std::string>{"/tmp/dropped file.txt"});
  EXPECT_EQ(drags_.back().kind, host::DragEventKind::Dropped);
  EXPECT_EQ(drags_.back().paths, std::vector<std::string>{"/tmp/dropped file.txt"});
  // The drop takes place where the last move left the pointer, (400, 300) in the web view.
  EXPECT_EQ(drags_.back().x, 400);
  EXPECT_EQ(drags_.back().y, 300);
  for (std::size_t i = 1; i + 1 < drags_.size(); ++i)
    EXPECT_EQ(drags_[i].kind, host::DragEventKind::Over);

  drags_.clear();
  // After the drop case the records are cleared, so only the drag that is cancelled is checked
  // here.
  ASSERT_NO_FATAL_FAILURE(drag_to(false));
  ASSERT_GE(drags_.size(), 2u);
  EXPECT_EQ(drags_.front().kind, host::DragEventKind::Entered);
  EXPECT_EQ(drags_.back().kind, host::DragEventKind::Left);

  // The page listens in the capture phase on the window for all four drag events; none of those
  // listeners ever posted.
  for (const auto& message : messages_)
    EXPECT_EQ(message.text.rfind("page saw", 0), std::string::npos) << message.text;
  gtk_widget_destroy(source_window);
}

// The profile keeps the page's cookies between runs of the program.

std::string self_path() {
  std::error_code error;
  // If the link cannot be read, the error is kept and the result is an empty path.
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// One run of the program in a process of its own: "set" stores a cookie,
// "get" prints what the page sees; each closes its window when done.
int run_cookie_stage(const std::string& stage, const std::string& identifier) {
  TestServer server;
  // max-age makes the cookie persistent, where a cookie with no lifetime would end with the
  // session and could not survive a restart.
  server.page(
      "/cookie.html",
      page(script(
          stage == "set"
              ? "document.cookie = 'session=kept; max-age=3600; path=/'; ipc.postMessage('set')"
              : "ipc.postMessage('cookie ' + document.cookie)")));
  // The identifier comes from the parent, so both stages open the same profile.
  auto created = host::create_engine_host({identifier, std::nullopt});
  // The distinct exit codes tell a failed host creation (2) from a failed window opening (3) in
  // the parent's status check.
  if (!created.ok()) return 2;
  auto engine = std::move(*created);
  std::string seen;
  host::WindowOptions options;
  options.width = 400;
  options.height = 600;
  options.address = server.origin(kApp) + "/cookie.html";
  options.hooks.page_message = [&](std::shared_ptr<host::WebView>, std::string text, url::Url,
                                   host::PageReply) {
    seen = text;
    // The window is closed on the first message, which ends run() below.
    gtk_window_close(engine->native_main_window()->window);
  };
  if (!engine->open_main_window(std::move(options)).ok()) return 3;
  engine->run();
  // The parent compares this line, newline included, so nothing else may reach stdout.
  std::printf("%s\n", seen.c_str());
  return 0;
}

// Each stage runs as its own process, so the second one starts with a fresh engine and only the
// profile on disk carries the cookie over.
TEST(ProfileTest, ACookieSurvivesARestart) {
  const std::string identifier = "test.cookies";
  auto run = [&](const char* stage) {
    std::string self = self_path();
    // The child receives the flag and its arguments at the exact argv positions main checks before
    // gtest starts.
    const gchar* argv[] = {self.c_str(), "--cookie-stage", stage, identifier.c_str(), nullptr};
    gchar* out = nullptr;
    gint status = 0;
    // Passing no environment means the child inherits XDG_DATA_HOME from this process, and so
    // shares its profile root; the child's stderr is dropped.
    EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                             G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr, &status,
                             nullptr));
    const glib::CharsPtr owned(out);
    // A non-zero exit, such as 2 or 3 from run_cookie_stage, fails the stage here.
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << stage;
    return std::string(owned ? owned.get() : "");
  };
  EXPECT_EQ(run("set"), "set\n");
  EXPECT_EQ(run("get"), "cookie session=kept\n");
  // The cookie store file is expected under the data directory, in a folder named after the
  // identifier.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(g_get_user_data_dir()) /
                                               identifier / "cookies.sqlite"));
}

// The demo build trusts exactly one certificate for exactly one host.

TEST(TrustedCertificateTest, TrustsTheCertificateForItsHostOnly) {
  const std::filesystem::path folder = std::filesystem::path(g_get_user_data_dir()) / "certificate";
  std::filesystem::create_directories(folder);
  const std::string certificate = folder / "cert.pem";
  const std::string key = folder / "key.pem";
  // A self-signed certificate whose names cover both hosts, with an unencrypted key, so the TLS
  // server can start without a passphrase.
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=app.localhost"
      " -addext subjectAltName=DNS:app.localhost,DNS:other.localhost -keyout " +
      key + " -out " + certificate;
  gint status = 0;
  gchar* diagnostics = nullptr;  // openssl's progress dots
  const bool ran =
      g_spawn_command_line_sync(command.c_str(), nullptr, &diagnostics, &status, nullptr);
  const glib::CharsPtr ignored(diagnostics);
  ASSERT_TRUE(ran);
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr));

  // Both hosts are now served over TLS with that one certificate.
  TestServer server(certificate, key);
  server.page("/tls.html", page(script("ipc.postMessage('top')") + "<iframe src='" +
                                server.origin(kOther) + "/frame.html'></iframe>"));
  server.page("/frame.html", page(script("ipc.postMessage('frame')")));
  // The host is told to trust the certificate for app.localhost only, so the other.localhost frame
  // is expected not to load even though the certificate names that host as well.
  auto created =
      host::create_engine_host({"test.certificate", host::TrustedCertificate{kApp, certificate}});
  ASSERT_TRUE(created.ok()) << created.error();
  std::vector<std::string> texts;
  host::WindowOptions options;
  options.width = 400;
  options.height = 600;
  options.address = server.origin(kApp) + "/tls.html";
  options.hooks.page_message = [&](std::shared_ptr<host::WebView>, std::string text, url::Url,
                                   host::PageReply) { texts.push_back(text); };
  ASSERT_TRUE((*created)->open_main_window(std::move(options)).ok());
  // The sentinel: the frame's own load has ended, failed or not. A load
  // that went through would have been seen by the server by then.
  bool frame_ended = false;
  g_signal_connect(
      (*created)->native_main_window()->web_view, "resource-load-started",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, bool* ended) {
        // Only the frame's resource is watched; whether it fails or finishes, the same flag is
        // set.
        if (!g_str_has_suffix(webkit_web_resource_get_uri(resource), "/frame.html")) return;
        const auto end = +[](WebKitWebResource*, gpointer, bool* flag) { *flag = true; };
        g_signal_connect(resource, "failed", G_CALLBACK(end), ended);
        g_signal_connect(resource, "finished",
                         G_CALLBACK(+[](WebKitWebResource*, bool* flag) { *flag = true; }), ended);
      }),
      &frame_ended);
  // Waiting for the top page's text and the end of the frame's load means that a frame load that
  // went through would have shown up by now.
  ASSERT_TRUE(pump_until([&] { return !texts.empty() && frame_ended; }));
  ASSERT_TRUE(until_idle());
  // Only the top page ran its script, and the server never served the frame, so the other host was
  // not trusted.
  EXPECT_EQ(texts, std::vector<std::string>{"top"});
  EXPECT_FALSE(server.saw(kOther, "/frame.html"));
}

TEST(TrustedCertificateTest, AnUnreadableCertificateFailsTheHost) {
  auto created = host::create_engine_host(
      {"test.certificate", host::TrustedCertificate{kApp, "/nonexistent.pem"}});
  ASSERT_FALSE(created.ok());
  // The error must name the certificate path it could not read.
  EXPECT_NE(created.error().find("nonexistent.pem"), std::string::npos) << created.error();
}

}  // namespace

int main(int argc, char** argv) {
  // A profile root of the test's own; every test gets its own profile in it.
  std::string root =
      std::filesystem::temp_directory_path() / ("host-window-test-" + std::to_string(getpid()));
  // The cookie stage is handled before setenv and before gtest sees argv; the child still gets
  // XDG_DATA_HOME from the parent that spawned it, and its own root is left unused.
  if (argc == 4 && std::string(argv[1]) == "--cookie-stage")
    return run_cookie_stage(argv[2], argv[3]);
  // Every profile the tests create goes under this per-process root, so parallel runs with
  // different process ids stay apart.
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::error_code ignored;
  // Removal errors are ignored, so a failure to clean up does not change the tests' exit status.
  std::filesystem::remove_all(root, ignored);
  return status;
}
