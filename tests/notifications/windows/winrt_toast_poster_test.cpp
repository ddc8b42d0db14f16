// The Windows toast poster against an in-process fake of the runtime: the
// document it builds through the DOM calls, the notifier it asks for, the
// first outcome of a watched toast, failures at every step, and that every
// object and string it touched is released.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_runtime.h"
#include "notifications/toast_document.h"
#include "notifications/toast_identity.h"
#include "notifications/windows/winrt_toast_poster.h"

namespace zentario::notifications::windows {
namespace {

using testing::FakeRuntime;
using testing::FakeToast;
using Kind = ToastOutcome::Kind;

// The notifier id the poster asks for when the request carries no identity, as the cases without
// an identity show.
const std::wstring kPowerShellId =
    L"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

// Nothing the poster made or was handed is still alive, and the apartment
// it joined was left again.
void expect_all_released(FakeRuntime& runtime, const std::string& label) {
  {
    // Drops the fake's own reference to the toast, under its lock, so that live_objects counts
    // only what the poster still holds.
    std::lock_guard lock(runtime.mutex);
    runtime.toast.reset();
  }
  EXPECT_EQ(runtime.live_objects.load(), 0) << label;
  EXPECT_EQ(runtime.live_strings(), 0) << label;
  // Counts string deletions that the fake rejected, not strings that are still alive.
  EXPECT_EQ(runtime.bad_string_deletes.load(), 0) << label;
  // Every join must be matched by a leave; the apartment test checks the number of leaves for each
  // initialize result.
  EXPECT_EQ(runtime.apartment_joins.load(), runtime.apartment_leaves.load()) << label;
}

// Fills in only the title and body; every other field keeps the default of ToastRequest.
ToastRequest request(std::string title, std::string body) {
  ToastRequest toast;
  toast.title = std::move(title);
  toast.body = std::move(body);
  return toast;
}

TEST(WinRtToastPoster, BuildsTheToastDocumentThroughTheDomAndShowsIt) {
  struct Case {
    const char* label;
    ToastRequest request;
    unsigned windows_major;
    std::wstring notifier_id;
    // The first and third lines exactly as the DOM received them.
    std::string title_line;
    std::string body_line;
  };
  // Markup characters must reach the DOM unescaped, because text nodes take raw text; title_line
  // repeats the input exactly.
  ToastRequest with_buttons = request("Tom & <Jerry>", "\"quoted\" 'body' </text>");
  with_buttons.sound = "Alarm3";
  // The second button has an empty argument.
  with_buttons.buttons = {{"Reply <now>", "reply&1"}, {"Later", ""}};
  with_buttons.identity = "ai.zentario.desktop";
  ToastRequest defaults = request("ZENTARIO AI", "");
  defaults.sound = "Default";
  defaults.identity = "ai.zentario.desktop";
  // U+1F600 lies outside the Basic Multilingual Plane, so in UTF-16 it takes a surrogate pair.
  ToastRequest unicode = request("Grüße ✓", "日本語 \U0001F600");
  unicode.sound = "Mail";
  const std::vector<Case> cases = {
      {"markup, buttons, looping sound, Windows 10", with_buttons, 10, L"ai.zentario.desktop",
       "Tom & <Jerry>", "\"quoted\" 'body' </text>"},
      {"default sound, empty body, Windows 6", defaults, 6, L"ai.zentario.desktop", "ZENTARIO AI",
       ""},
      {"non-ASCII texts, development build (no identity)", unicode, 10, kPowerShellId, "Grüße ✓",
       "日本語 \U0001F600"},
      {"silent, version unknown", request("", ""), 0, kPowerShellId, "", ""},
      // Controls that XML cannot carry arrive as U+FFFD; tab and line breaks stay.
      {"control characters", request("bell\x07 tab\t", "esc\x1b line\nbreak\r"), 10, kPowerShellId,
       "bell\uFFFD tab\t", "esc\uFFFD line\nbreak\r"},
  };
  for (const Case& c : cases) {
    FakeRuntime runtime;
    // The same windows_major is passed to build_toast_document below, so both sides build for the
    // same version; 0 stands for an unknown version.
    WinRtToastPoster poster(runtime.functions(), c.windows_major);
    const ToastOutcome outcome = poster.post(c.request);
    EXPECT_EQ(outcome.kind, Kind::Shown) << c.label << ": " << outcome.error;
    {
      std::lock_guard lock(runtime.mutex);
      ASSERT_TRUE(runtime.toast) << c.label;
      // The toast was made from the built document, which holds exactly the
      // portable toast document, names, attributes, texts and order alike.
      const XmlElement built = testing::document_tree(runtime.toast->content());
      EXPECT_EQ(to_xml(built), to_xml(build_toast_document(c.request, c.windows_major))) << c.label;
      // The binding is the first child of the toast's first child. Its three text elements are the
      // title, an empty middle line and the body.
      const XmlElement& binding = built.children.at(0).children.at(0);
      ASSERT_EQ(binding.children.size(), 3u) << c.label;
      EXPECT_EQ(binding.children[0].text, c.title_line) << c.label;
      EXPECT_EQ(binding.children[1].text, "") << c.label;
      EXPECT_EQ(binding.children[2].text, c.body_line) << c.label;
      // Exactly one notifier was requested, and with the expected id.
      EXPECT_EQ(runtime.notifier_ids, std::vector<std::wstring>{c.notifier_id}) << c.label;
      EXPECT_EQ(runtime.shows, 1) << c.label;
      // An unwatched toast registers no handlers.
      EXPECT_EQ(runtime.toast->registered_handlers(), 0u) << c.label;
    }
    // Called after the lock scope ends, because expect_all_released takes the same mutex.
    expect_all_released(runtime, c.label);
  }
}

// A watched post on its own thread, as the service runs it.
struct WatchedPost {
  FakeRuntime runtime;
  // Declared after runtime, so runtime is already constructed when functions() is called here.
  WinRtToastPoster poster{runtime.functions(), 10};
  // Written by the thread and read only after join(), which orders the write before the read.
  ToastOutcome outcome;
  std::thread thread;

  explicit WatchedPost(ToastRequest toast) {
    toast.watched = true;
    // The lambda captures this, so a WatchedPost must stay in place until finish() has joined the
    // thread.
    thread = std::thread([this, toast] { outcome = poster.post(toast); });
  }
  // The toast once it was shown.
  ComPtr<FakeToast> shown_toast() {
    // Blocks until Show has run, after which runtime.toast is set.
    runtime.wait_for_shows(1);
    std::lock_guard lock(runtime.mutex);
    return runtime.toast;
  }
  // Must run before the destructor, because destroying a std::thread that is still joinable calls
  // std::terminate.
  ToastOutcome finish() {
    thread.join();
    return outcome;
  }
};

TEST(WinRtToastPoster, WatchedToastReportsOnlyItsFirstOutcome) {
  using Fire = std::function<void(FakeRuntime&, FakeToast&)>;
  const Fire activate_reply = [](FakeRuntime&, FakeToast& toast) {
    toast.fire_activated(L"reply");
  };
  const Fire activate_body = [](FakeRuntime&, FakeToast& toast) { toast.fire_activated(L""); };
  const Fire activate_unicode = [](FakeRuntime&, FakeToast& toast) {
    toast.fire_activated(L"r\u00e9ponse \u2713");
  };
  const Fire dismiss = [](FakeRuntime&, FakeToast& toast) {
    toast.fire_dismissed(ToastDismissalReason::UserCanceled);
  };
  const Fire time_out = [](FakeRuntime&, FakeToast& toast) {
    toast.fire_dismissed(ToastDismissalReason::TimedOut);
  };
  const Fire fail = [](FakeRuntime&, FakeToast& toast) { toast.fire_failed(E_ABORT); };
  const Fire activate_with_foreign_args = [](FakeRuntime& runtime, FakeToast& toast) {
    // This object is handed in where activation arguments belong. The case expects Failed with
    // "(0x80004002)", which is the code carried by the poster's error when it cannot read those
    // arguments.
    auto* args = new testing::FakeOpaqueArgs(runtime);
    toast.fire_activated_with(static_cast<IXmlText*>(args));
    // Gives up the test's own reference; any reference the poster took must also be released for
    // live_objects to reach 0.
    args->Release();
  };
  struct Case {
    const char* label;
    std::vector<Fire> events;
    Kind kind;
    std::string argument;
    std::string error_part;
  };
  // Only the first event decides the outcome. For example, "dismissal, then a click in the centre"
  // gives Dismissed with an empty argument, and the click is ignored.
  const std::vector<Case> cases = {
      {"button, then dismissal", {activate_reply, dismiss}, Kind::Activated, "reply", ""},
      {"body click, then a button", {activate_body, activate_reply}, Kind::Activated, "", ""},
      {"non-ASCII argument", {activate_unicode}, Kind::Activated, "r\u00e9ponse \u2713", ""},
      {"dismissal, then a click in the centre", {dismiss, activate_reply}, Kind::Dismissed, "", ""},
      {"timed out", {time_out, fail}, Kind::Dismissed, "", ""},
      {"failure, then a click", {fail, activate_reply}, Kind::Failed, "", "(0x80004004)"},
      {"activation whose arguments cannot be read",
       {activate_with_foreign_args, activate_reply},
       Kind::Failed,
       "",
       "(0x80004002)"},
  };
  for (const Case& c : cases) {
    WatchedPost post(request("T", "B"));
    {
      // The inner scope releases this reference before expect_all_released checks the counts.
      ComPtr<FakeToast> toast = post.shown_toast();
      // All three were registered before the toast went up.
      EXPECT_EQ(post.runtime.handlers_at_show, 3u) << c.label;
      // Events are fired in order on the test thread while the poster's thread waits for the first
      // one.
      for (const Fire& fire : c.events) fire(post.runtime, *toast.get());
      const ToastOutcome outcome = post.finish();
      EXPECT_EQ(outcome.kind, c.kind) << c.label << ": " << outcome.error;
      EXPECT_EQ(outcome.argument, c.argument) << c.label;
      if (!c.error_part.empty()) {
        EXPECT_NE(outcome.error.find(c.error_part), std::string::npos)
            << c.label << ": " << outcome.error;
      }
      // The poster removed its handlers, and the removal freed them.
      EXPECT_EQ(toast->registered_handlers(), 0u) << c.label;
      // Each of the three handlers was left with 0 references right after its removal, so nothing
      // else kept any of them alive.
      EXPECT_EQ(toast->references_left_at_removal(), (std::vector<ULONG>{0, 0, 0})) << c.label;
      // Events after the outcome reach nobody.
      toast->fire_activated(L"late");
    }
    expect_all_released(post.runtime, c.label);
  }
}

TEST(WinRtToastPoster, AFailingStepGivesFailedWithItsNameAndCode) {
  struct Case {
    const char* step;  // as the fake runtime names it
    bool watched;
    std::optional<std::string> error_part;  // none: the step is not taken, the toast shows
  };
  // Watched and unwatched variants differ only for the add_* steps. An unwatched post registers no
  // handlers, so a failing add_Activated is never reached and the toast shows.
  const std::vector<Case> cases = {
      {"WindowsCreateString", false, "WindowsCreateString failed"},
      {"RoActivateInstance", false, "RoActivateInstance(Windows.Data.Xml.Dom.XmlDocument) failed"},
      {"CreateElement", true, "CreateElement(toast) failed"},
      {"SetAttribute", false, "SetAttribute(duration) failed"},
      {"CreateTextNode", false, "CreateTextNode failed"},
      {"AppendChild", true, "AppendChild("},
      {"ToastNotification factory", false,
       "RoGetActivationFactory(Windows.UI.Notifications.ToastNotification) failed"},
      {"CreateToastNotification", true, "CreateToastNotification failed"},
      {"add_Dismissed", true, "registering the toast's handlers failed"},
      {"add_Activated", true, "registering the toast's handlers failed"},
      {"add_Failed", true, "registering the toast's handlers failed"},
      {"add_Activated", false, std::nullopt},
      {"ToastNotificationManager factory", true,
       "RoGetActivationFactory(Windows.UI.Notifications.ToastNotificationManager) failed"},
      {"CreateToastNotifierWithId", false, "CreateToastNotifierWithId failed"},
      {"Show", true, "Show failed"},
      {"Show", false, "Show failed"},
  };
  for (const Case& c : cases) {
    // Produces labels such as "Show (watched)", so the two Show cases can be told apart.
    const std::string label = std::string(c.step) + (c.watched ? " (watched)" : "");
    FakeRuntime runtime;
    // The fake fails only the named step, with the code that shows up as "(0x80070005)" in the
    // error.
    runtime.fail_step = c.step;
    WinRtToastPoster poster(runtime.functions(), 10);
    ToastRequest toast = request("T", "B");
    toast.watched = c.watched;
    toast.buttons = {{"Open", "open"}};
    // A watched post that fails returns at once instead of waiting.
    const ToastOutcome outcome = poster.post(toast);
    if (!c.error_part) {
      EXPECT_EQ(outcome.kind, Kind::Shown) << label;
    } else {
      EXPECT_EQ(outcome.kind, Kind::Failed) << label;
      EXPECT_NE(outcome.error.find(*c.error_part), std::string::npos)
          << label << ": " << outcome.error;
      // Every failure message carries the failing step's code in parentheses as hex.
      EXPECT_NE(outcome.error.find("(0x80070005)"), std::string::npos)
          << label << ": " << outcome.error;
      std::lock_guard lock(runtime.mutex);
      // Zero even when Show itself is the failing step.
      EXPECT_EQ(runtime.shows, 0) << label;
      // The toast may not exist if the failure came before CreateToastNotification. If it does
      // exist, any handlers registered before the failure must have been removed.
      if (runtime.toast) {
        EXPECT_EQ(runtime.toast->registered_handlers(), 0u) << label;
      }
    }
    expect_all_released(runtime, label);
  }
}

TEST(WinRtToastPoster, JoinsTheMultithreadedApartmentOnlyForTheCall) {
  struct Case {
    const char* label;
    HRESULT initialize;
    Kind kind;
    int leaves;
  };
  // S_FALSE still takes one leave to balance the call. RPC_E_CHANGED_MODE and E_OUTOFMEMORY take
  // none, and only the refusal fails the post.
  const std::vector<Case> cases = {
      {"joined", S_OK, Kind::Shown, 1},
      {"already a member", S_FALSE, Kind::Shown, 1},
      // A thread in a single-threaded apartment stays there; its owner ends it.
      {"single-threaded apartment", RPC_E_CHANGED_MODE, Kind::Shown, 0},
      {"refused", E_OUTOFMEMORY, Kind::Failed, 0},
  };
  for (const Case& c : cases) {
    FakeRuntime runtime;
    // The fake returns this value from the apartment join instead of joining.
    runtime.initialize_result = c.initialize;
    WinRtToastPoster poster(runtime.functions(), 10);
    const ToastOutcome outcome = poster.post(request("T", "B"));
    EXPECT_EQ(outcome.kind, c.kind) << c.label << ": " << outcome.error;
    EXPECT_EQ(runtime.apartment_leaves.load(), c.leaves) << c.label;
    if (c.kind == Kind::Failed) {
      // A refused join is reported as an RoInitialize failure.
      EXPECT_NE(outcome.error.find("RoInitialize failed"), std::string::npos) << outcome.error;
    }
    expect_all_released(runtime, c.label);
  }
}

}  // namespace
}  // namespace zentario::notifications::windows
