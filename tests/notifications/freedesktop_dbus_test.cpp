// Notifications over a real session bus, to the test's own notification server.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/markup_escape.h"
#include "bridge/worker_pool.h"
#include "bus_fixture.h"
#include "notifications/linux/freedesktop_poster.h"
#include "notifications/notification_module.h"
#include "notifications/platform.h"
#include "support/module_caller.h"

namespace zentario::notifications {
namespace {

using linux::FreedesktopPoster;
using testing::FakeNotificationServer;
using testing::ModuleCaller;
using testing::PrivateSessionBus;
using testing::ReceivedNotification;

// Every request carries the same desktop identity. The watched flag decides which outcome the
// tests expect: an unwatched toast reports Shown once the server answers, while a watched one
// reports the later click or close.
ToastRequest request(std::string title, std::string body, std::optional<std::string> sound,
                     bool watched = false) {
  ToastRequest toast;
  toast.title = std::move(title);
  toast.body = std::move(body);
  toast.sound = std::move(sound);
  toast.identity = "ai.zentario.desktop";
  toast.watched = watched;
  return toast;
}

// Posts and waits for the outcome.
ToastOutcome post_and_wait(ToastPoster& poster, ToastRequest toast) {
  // The promise sits in a shared_ptr so the callback, which may run on another thread after this
  // frame is waiting, keeps it alive, and so the lambda can be copied.
  auto promise = std::make_shared<std::promise<ToastOutcome>>();
  std::future<ToastOutcome> outcome = promise->get_future();
  poster.post(std::move(toast),
              [promise](ToastOutcome result) { promise->set_value(std::move(result)); });
  // Blocks the calling thread until the poster calls back exactly once.
  return outcome.get();
}

// Plain-text server: the summary and body carry characters that markup would treat specially, and
// they must arrive unchanged.
TEST(FreedesktopPoster, TextsActionsAndHintsArriveAsSent) {
  PrivateSessionBus bus;
  FakeNotificationServer server;
  FreedesktopPoster poster("ZENTARIO AI");

  struct SoundCase {
    std::optional<std::string> sound;
    std::optional<std::string> sound_name;
    std::optional<bool> suppress_sound;
  };
  // Each case pairs a requested sound with the expected hints. "Default" leaves both hints unset;
  // "Mail" and "Alarm3" become sound names; no sound, or the lowercase "default", becomes
  // suppress-sound.
  const std::vector<SoundCase> cases = {
      {"Default", std::nullopt, std::nullopt},
      {"Mail", "message-new-email", std::nullopt},
      {"Alarm3", "alarm-clock-elapsed", std::nullopt},
      {std::nullopt, std::nullopt, true},
      {"default", std::nullopt, true},
  };
  for (const SoundCase& sound_case : cases) {
    const std::string label = sound_case.sound.value_or("(none)");
    const ToastOutcome outcome =
        post_and_wait(poster, request("Tom & <Jerry>", "Body \"quoted\" 🔔", sound_case.sound));
    EXPECT_EQ(outcome.kind, ToastOutcome::Kind::Shown) << label << outcome.error;
    const auto received = server.next_notification();
    ASSERT_TRUE(received) << label;
    EXPECT_EQ(received->app_name, "ZENTARIO AI");
    EXPECT_EQ(received->replaces_id, 0u);
    EXPECT_EQ(received->app_icon, "");
    EXPECT_EQ(received->summary, "Tom & <Jerry>");
    EXPECT_EQ(received->body, "Body \"quoted\" 🔔");
    // Actions come in key and label pairs; "default" is the key for clicking the notification
    // itself, here with an empty label.
    EXPECT_EQ(received->actions, (std::vector<std::string>{"default", ""}));
    EXPECT_EQ(received->desktop_entry, "ai.zentario.desktop");
    EXPECT_EQ(received->sound_name, sound_case.sound_name) << label << " " << received->hints;
    EXPECT_EQ(received->suppress_sound, sound_case.suppress_sound) << label << received->hints;
    // -1 leaves the expiry to the server.
    EXPECT_EQ(received->expire_timeout, -1);
  }
}

TEST(FreedesktopPoster, WatchedNotificationReportsItsFirstOutcome) {
  PrivateSessionBus bus;
  FakeNotificationServer server;
  FreedesktopPoster poster("ZENTARIO AI");

  // Each case is one server event followed by the outcome fields it must produce. A "default"
  // click carries no argument; a button click carries its key.
  struct OutcomeCase {
    const char* signal;  // "invoke <key> [<activation token>]" or "close <reason>"
    ToastOutcome::Kind kind;
    std::string argument;
    std::string activation_token;
  };
  // 5000 characters: within what the fake server can scan (8191), so the fake emits it and only
  // the poster can reject it.
  const std::string overlong(5000, 't');
  const std::vector<OutcomeCase> cases = {
      {"invoke default", ToastOutcome::Kind::Activated, "", ""},
      {"invoke reply", ToastOutcome::Kind::Activated, "reply", ""},
      // Notifications 1.2: the server's token comes just before the click.
      {"invoke default wayland-token_1", ToastOutcome::Kind::Activated, "", "wayland-token_1"},
      {"invoke reply openbox-5-host_TIME123", ToastOutcome::Kind::Activated, "reply",
       "openbox-5-host_TIME123"},
      {"close 1", ToastOutcome::Kind::Dismissed, "", ""},  // expired
      {"close 2", ToastOutcome::Kind::Dismissed, "", ""},  // dismissed by the user
      {"close 3", ToastOutcome::Kind::Dismissed, "", ""},  // closed by the application
  };
  for (const OutcomeCase& outcome_case : cases) {
    ToastRequest toast = request("T", "B", std::nullopt, true);
    toast.buttons = {{"Reply", "reply"}, {"Later", "later"}};
    // post_and_wait blocks, so it runs on another thread while this thread drives the server.
    // Reference capture is sound because waiting.get() is called before this iteration ends.
    auto waiting = std::async(std::launch::async, [&] { return post_and_wait(poster, toast); });
    const auto received = server.next_notification();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->actions,
              (std::vector<std::string>{"default", "", "reply", "Reply", "later", "Later"}));
    // Another notification's outcome and a second outcome change nothing.
    server.invoke(received->id + 1000, "default", "someone-elses-token");
    const std::string signal = outcome_case.signal;
    if (signal.starts_with("invoke ")) {
      // Example: "invoke reply tok" leaves rest "reply tok", space is 5, the key is "reply" and
      // the token is "tok". Without a space the whole rest is the key and the token is empty.
      const std::string rest = signal.substr(7);
      const auto space = rest.find(' ');
      server.invoke(received->id, rest.substr(0, space),
                    space == std::string::npos ? "" : rest.substr(space + 1));
    } else {
      // Skips "close " (6 characters), leaving the reason number.
      server.close(received->id, static_cast<unsigned>(std::stoul(signal.substr(6))));
    }
    // A second event on the same notification after its first outcome; the expectations below
    // still hold only the first.
    server.close(received->id, 2);
    const ToastOutcome outcome = waiting.get();
    EXPECT_EQ(outcome.kind, outcome_case.kind) << signal;
    EXPECT_EQ(outcome.argument, outcome_case.argument) << signal;
    EXPECT_EQ(outcome.activation_token, outcome_case.activation_token) << signal;
  }

  // A token beyond the bound is taken for none; the click still counts.
  ToastRequest toast = request("T", "B", std::nullopt, true);
  auto waiting = std::async(std::launch::async, [&] { return post_and_wait(poster, toast); });
  const auto received = server.next_notification();
  ASSERT_TRUE(received);
  server.invoke(received->id, "default", overlong);
  const ToastOutcome outcome = waiting.get();
  EXPECT_EQ(outcome.kind, ToastOutcome::Kind::Activated);
  // The click is still reported as Activated, but with no activation token.
  EXPECT_EQ(outcome.activation_token, "");
}

// A download's notices: one under way (persistent, with Cancel), replaced in
// place by its end, or withdrawn; each is one notification on the desktop.
TEST(FreedesktopPoster, TaggedToastsReplaceInPlaceAndCanBeWithdrawn) {
  PrivateSessionBus bus;
  FakeNotificationServer server;
  FreedesktopPoster poster("ZENTARIO AI");
  // Tagged toasts are watched, so the first one's callback can report how its wait ends.
  const auto tagged = [](std::string title, std::string tag, bool persistent) {
    ToastRequest toast = request(std::move(title), "", std::nullopt, true);
    toast.tag = std::move(tag);
    toast.persistent = persistent;
    return toast;
  };
  // Posted back to back, before the server has given the first one's id:
  // the second still replaces it.
  std::promise<ToastOutcome> running_outcome;
  // Both posts go out without waiting, so the second is posted before the first one's id has come
  // back.
  poster.post(tagged("Downloading a", "a", true),
              [&](ToastOutcome outcome) { running_outcome.set_value(std::move(outcome)); });
  poster.post(tagged("Downloaded a", "a", false), [](ToastOutcome) {});
  const auto running = server.next_notification();
  const auto ended = server.next_notification();
  ASSERT_TRUE(running && ended);
  EXPECT_EQ(running->replaces_id, 0u);
  // 0 means the notification never expires on its own.
  EXPECT_EQ(running->expire_timeout, 0);  // stays while the download runs
  EXPECT_EQ(ended->replaces_id, running->id);
  // The fake answers a non-zero replaces_id with that same id, so both posts name one
  // notification.
  EXPECT_EQ(ended->id, running->id);
  EXPECT_EQ(ended->expire_timeout, -1);
  // The replaced one's wait ends; a click now is the end notice's.
  EXPECT_EQ(running_outcome.get_future().get().kind, ToastOutcome::Kind::Failed);

  // Withdrawn once shown: the server is asked to close it.
  poster.post(tagged("Downloading b", "b", true), [](ToastOutcome) {});
  const auto b = server.next_notification();
  ASSERT_TRUE(b);
  // Once shown, withdrawing asks the server to close the notification, which the fake reports as a
  // "closed" line.
  poster.withdraw("b");
  EXPECT_EQ(server.next_closed(), b->id);
  // Withdrawn before the server's id came back: closed once it does.
  poster.post(tagged("Downloading c", "c", true), [](ToastOutcome) {});
  // Withdrawn while the Notify reply is still outstanding; the close has to follow once the id
  // arrives.
  poster.withdraw("c");
  const auto c = server.next_notification();
  ASSERT_TRUE(c);
  EXPECT_EQ(server.next_closed(), c->id);
  // A withdrawn tag is forgotten: the next toast with it is a new notification.
  poster.post(tagged("Downloading c", "c", false), [](ToastOutcome) {});
  // The fresh post must have a replaces id of 0, proving the withdrawn tag was forgotten.
  const auto again = server.next_notification();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->replaces_id, 0u);
}

TEST(FreedesktopPoster, APersistentToastStillShownGoesWhenThePosterStops) {
  PrivateSessionBus bus;
  FakeNotificationServer server;
  std::optional<ReceivedNotification> running;
  {
    // The poster lives only in this scope, so leaving it runs its destructor while the tagged
    // toast is still shown.
    FreedesktopPoster poster("ZENTARIO AI");
    ToastRequest toast = request("Downloading a", "", std::nullopt, true);
    toast.tag = "a";
    toast.persistent = true;
    poster.post(std::move(toast), [](ToastOutcome) {});
    // Replies come in order: once this one is back, so is the first's id.
    EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt)).kind,
              ToastOutcome::Kind::Shown);
    // The tagged toast was posted first, so it is the first notification the server received.
    running = server.next_notification();
    ASSERT_TRUE(running);
  }
  // Stopping the poster closed the persistent toast it still had on screen.
  EXPECT_EQ(server.next_closed(), running->id);
}

TEST(FreedesktopPoster, NoServerOrRefusalFailsQuietly) {
  PrivateSessionBus bus;
  // No notification server owns the name on this bus yet, so both posts must fail, whether watched
  // or not.
  FreedesktopPoster poster("ZENTARIO AI");
  EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt)).kind,
            ToastOutcome::Kind::Failed);
  EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt, true)).kind,
            ToastOutcome::Kind::Failed);
  {
    // The refusing server lives only in this scope, which releases the name for the server created
    // after it.
    FakeNotificationServer refusing({"--refuse"});
    EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt)).kind,
              ToastOutcome::Kind::Failed);
    EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt, true)).kind,
              ToastOutcome::Kind::Failed);
  }
  // A server that appears later is used.
  FakeNotificationServer server;
  // The same poster, after its failures, reaches the server that has just appeared.
  EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt)).kind, ToastOutcome::Kind::Shown);
  EXPECT_TRUE(server.next_notification());
}

TEST(FreedesktopPoster, WithoutAnyBusEveryPostFails) {
  const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string restore = saved ? saved : "";
  // Points the session bus at a socket path that cannot exist, so the poster cannot connect at
  // all.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentario-bus", 1);
  {
    FreedesktopPoster poster("ZENTARIO AI");
    EXPECT_EQ(post_and_wait(poster, request("T", "B", std::nullopt, true)).kind,
              ToastOutcome::Kind::Failed);
  }
  // Restores the saved address so later tests in the process see the original bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
}

TEST(BodyMarkup, PageTextShowsAsTyped) {
  struct EscapeCase {
    std::string text;
    std::string markup;
  };
  // Escaping covers &, <, >, double and single quotes, and an already escaped entity is escaped
  // again. Newline, tab and carriage return pass through, while NUL and BEL each become the same
  // three-byte sequence. The NUL case needs the explicit length 9, or the string would end at the
  // NUL.
  const std::vector<EscapeCase> cases = {
      {"", ""},
      {"plain text 🔔", "plain text 🔔"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"&amp;", "&amp;amp;"},
      {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"<a href=\"https://x.example/\">link</a>",
       "&lt;a href=&quot;https://x.example/&quot;&gt;link&lt;/a&gt;"},
      {"<img src='x.png' alt='y'/>", "&lt;img src=&#39;x.png&#39; alt=&#39;y&#39;/&gt;"},
      {"line\none\ttab\r", "line\none\ttab\r"},
      {std::string("nul\0bell\a", 9),
       "nul\xEF\xBF\xBD"
       "bell\xEF\xBF\xBD"},
  };
  for (const EscapeCase& escape_case : cases) {
    EXPECT_EQ(zentario::markup_escaped(escape_case.text), escape_case.markup) << escape_case.text;
  }
}

TEST(FreedesktopPoster, BodyIsEscapedOnlyForAServerThatReadsMarkup) {
  const std::string body = "Tom & Jerry <b>bold</b> <a href=\"https://x.example/\">x</a> 'q'";
  // Each pass gets its own bus, server and poster, so the capability answer from one pass cannot
  // carry over into the other.
  for (const bool markup : {false, true}) {
    PrivateSessionBus bus;
    FakeNotificationServer server(markup ? std::vector<std::string>{"--markup"}
                                         : std::vector<std::string>{});
    FreedesktopPoster poster("ZENTARIO AI");
    // Three posts, so the single capability request counted below shows the answer is cached.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(post_and_wait(poster, request("Tom & <Jerry>", body, std::nullopt)).kind,
                ToastOutcome::Kind::Shown);
      const auto received = server.next_notification();
      ASSERT_TRUE(received);
      EXPECT_EQ(received->summary, "Tom & <Jerry>");  // the summary is never markup
      EXPECT_EQ(received->body, markup ? zentario::markup_escaped(body) : body);
    }
    // Asked once, not per notification.
    EXPECT_EQ(server.capability_requests(), 1) << markup;
  }
}

TEST(FreedesktopPoster, AServerThatNeverAnswersFailsTheCallAtItsLimit) {
  PrivateSessionBus bus;
  FakeNotificationServer server({"--hang"});
  // A 300 ms reply limit, so a Notify that is never answered fails quickly.
  FreedesktopPoster poster("ZENTARIO AI", std::chrono::milliseconds(300));
  for (const bool watched : {false, true}) {
    const ToastOutcome outcome = post_and_wait(poster, request("T", "B", std::nullopt, watched));
    EXPECT_EQ(outcome.kind, ToastOutcome::Kind::Failed) << watched;
    // The failure names a timeout, which tells it apart from a refusal or a missing server.
    EXPECT_NE(outcome.error.find("Timeout"), std::string::npos) << outcome.error;
    // The hung server still received and printed each notification before the call timed out.
    EXPECT_TRUE(server.next_notification());
  }
}

// The notification module with the real poster, as the application wires it.
class NotificationOverBus : public ::testing::Test {
 protected:
  // The reply limit can be overridden by subclasses. The services passed in are the product name,
  // the desktop entry, the shared poster and a callback that returns a fixed install path.
  explicit NotificationOverBus(
      std::chrono::milliseconds reply_limit = FreedesktopPoster::kReplyLimit)
      : poster_(std::make_shared<FreedesktopPoster>("ZENTARIO AI", reply_limit)),
        module_(
            NotificationModule::Services{
                "ZENTARIO AI", "ai.zentario.desktop", poster_,
                [] { return Expected<std::string>(std::string("/opt/zentario-ai")); }},
            workers_) {}

  bridge::Answer call(const std::string& command, const bridge::Json& arguments) {
    bool handled = false;
    const auto answer = caller_.call(module_, command, arguments, &handled);
    EXPECT_TRUE(handled && answer) << command;
    return answer.value_or(bridge::Answer{bridge::Answer::Kind::Error, "no answer", {}});
  }

  // The channel messages the page has been sent so far, after waiting for `count`.
  std::vector<bridge::Json> page_messages(std::size_t count) {
    std::vector<bridge::Json> messages;
    // Only scripts that carry a channel message are kept; other scripts the view ran are dropped.
    for (const std::string& script : caller_.view().wait_for_scripts(count)) {
      if (auto message = testing::channel_message(script)) messages.push_back(*message);
    }
    return messages;
  }

  // Declared first so the private bus exists before the poster connects and is torn down after
  // everything that uses it. workers_ is declared before module_ because the module is constructed
  // with it.
  PrivateSessionBus bus_;
  bridge::WorkerPool workers_{2};
  std::shared_ptr<FreedesktopPoster> poster_;
  NotificationModule module_;
  ModuleCaller caller_;
};

// Reads each thread's comm file. The "." and ".." entries have no such file, so getline fails for
// them and they are skipped.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  while (dirent* entry = readdir(tasks)) {
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  closedir(tasks);
  return names;
}

TEST_F(NotificationOverBus, PageNotificationArrivesWithItsTextsAndHints) {
  FakeNotificationServer server;
  const bridge::Answer answer =
      call("notify", {{"options", {{"title", "Hi"}, {"body", "There"}, {"sound", "Default"}}}});
  EXPECT_TRUE(answer.ok());
  EXPECT_TRUE(answer.value.is_null());
  const auto received = server.next_notification();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->summary, "Hi");
  EXPECT_EQ(received->body, "There");
  EXPECT_EQ(received->app_name, "ZENTARIO AI");
  EXPECT_EQ(received->desktop_entry, "ai.zentario.desktop");
  // A page sound of "Default" sets neither sound hint.
  EXPECT_EQ(received->sound_name, std::nullopt);
  EXPECT_EQ(received->suppress_sound, std::nullopt);

  // No title: the product name; no sound: silent.
  EXPECT_TRUE(call("notify", {{"options", bridge::Json::object()}}).ok());
  const auto untitled = server.next_notification();
  ASSERT_TRUE(untitled);
  EXPECT_EQ(untitled->summary, "ZENTARIO AI");
  EXPECT_EQ(untitled->body, "");
  EXPECT_EQ(untitled->suppress_sound, true);
}

TEST_F(NotificationOverBus, ListenersGetTapAndButtonIdsWithTheCompleteRecord) {
  FakeNotificationServer server;
  EXPECT_TRUE(
      call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:7"}}).ok());
  EXPECT_TRUE(
      call("register_action_types",
           {{"types",
             {{{"id", "msg"},
               {"actions",
                {{{"id", "reply"}, {"title", "Reply"}}, {{"id", ""}, {"title", "Open"}}}}}}}})
          .ok());

  // The same options are sent four times, so each report carries the same record.
  const bridge::Json options = {{"id", 42},
                                {"title", "Hi"},
                                {"body", "There"},
                                {"actionTypeId", "msg"},
                                {"extra", {{"k", 1}}}};
  EXPECT_TRUE(call("notify", {{"options", options}}).value.is_null());
  const auto first = server.next_notification();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->actions,
            (std::vector<std::string>{"default", "", "reply", "Reply", "", "Open"}));
  // The wait for the click takes no thread of its own: the bus thread serves all.
  const auto names = thread_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "notify-bus"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "notification"), names.end());
  // The "default" key is reported to the page as "tap".
  server.invoke(first->id, "default");

  EXPECT_TRUE(call("notify", {{"options", options}}).ok());
  const auto second = server.next_notification();
  ASSERT_TRUE(second);
  server.invoke(second->id, "reply");

  // Dismissal reports nothing: the next report is that of the notification after it.
  EXPECT_TRUE(call("notify", {{"options", options}}).ok());
  const auto dismissed = server.next_notification();
  ASSERT_TRUE(dismissed);
  // Reason 2 is a dismissal by the user.
  server.close(dismissed->id, 2);
  EXPECT_TRUE(call("notify", {{"options", options}}).ok());
  const auto fourth = server.next_notification();
  ASSERT_TRUE(fourth);
  server.invoke(fourth->id, "");  // an empty action key counts as the notification itself

  // Four notifications but three reports, because the dismissal sent none.
  const std::vector<bridge::Json> messages = page_messages(3);
  ASSERT_EQ(messages.size(), 3u);
  // The record echoes the page's id, title, body, actionTypeId and extra, with every other field
  // at its default.
  bridge::Json record = bridge::Json::parse(R"({
    "id": 42, "channelId": null, "title": "Hi", "body": "There", "schedule": null,
    "largeBody": null, "summary": null, "actionTypeId": "msg", "group": null,
    "groupSummary": false, "sound": null, "inboxLines": [], "icon": null, "largeIcon": null,
    "iconColor": null, "attachments": [], "extra": {"k": 1}, "ongoing": false,
    "autoCancel": false, "silent": false, "when": null, "usesChronometer": false,
    "chronometerCountDown": false})");
  EXPECT_EQ(messages[0],
            (bridge::Json{{"actionId", "tap"}, {"inputValue", nullptr}, {"notification", record}}));
  EXPECT_EQ(messages[1]["actionId"], "reply");
  EXPECT_EQ(messages[1]["notification"], record);
  EXPECT_EQ(messages[2]["actionId"], "tap");
}

TEST_F(NotificationOverBus, WithoutServerNotifyStillAnswersNull) {
  EXPECT_TRUE(
      call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}}).ok());
  for (int i = 0; i < 3; ++i) {
    const bridge::Answer answer = call("notify", {{"options", {{"title", "Hi"}}}});
    EXPECT_TRUE(answer.ok());
    EXPECT_TRUE(answer.value.is_null());
  }
  // Permission is reported as granted even though no server is present.
  EXPECT_EQ(call("request_permission", bridge::Json::object()).value, "granted");
  // The bus still works for a server that comes later.
  FakeNotificationServer server;
  EXPECT_TRUE(call("notify", {{"options", {{"title", "Later"}}}}).ok());
  const auto received = server.next_notification();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->summary, "Later");
  // Nothing was clicked, so the listener was never sent anything.
  EXPECT_TRUE(caller_.view().scripts().empty());
}

TEST_F(NotificationOverBus, ABurstArrivesInThePagesOrder) {
  FakeNotificationServer server;
  for (const bool watched : {false, true}) {
    if (watched) {
      EXPECT_TRUE(
          call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}})
              .ok());
    }
    // 200 calls go out before any are read back, so they queue up together. Each summary must
    // still arrive in call order, both without and with a listener.
    for (int i = 0; i < 200; ++i) {
      EXPECT_TRUE(call("notify", {{"options", {{"title", "n" + std::to_string(i)}}}}).ok());
    }
    for (int i = 0; i < 200; ++i) {
      const auto received = server.next_notification();
      ASSERT_TRUE(received) << i;
      EXPECT_EQ(received->summary, "n" + std::to_string(i)) << watched;
    }
  }
}

// A server that takes Notify and never answers: the module's calls are all
// answered at once, and other commands never wait behind the hung ones (the
// limit is far beyond the harness's bounded wait, so the hung calls are still
// open when the test ends).
class NotificationToAHungServer : public NotificationOverBus {
 protected:
  // A 10-minute limit, far beyond the harness's bounded wait.
  NotificationToAHungServer() : NotificationOverBus(std::chrono::minutes(10)) {}
};

TEST_F(NotificationToAHungServer, OtherCommandsStillAnswer) {
  FakeNotificationServer server({"--hang"});
  for (const bool watched : {false, true}) {
    if (watched) {
      EXPECT_TRUE(
          call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:1"}})
              .ok());
    }
    // More than the workers there are.
    for (int i = 0; i < 6; ++i) {
      // Each notify is answered with null at once, even though the server never replies.
      EXPECT_TRUE(call("notify", {{"options", {{"title", "hung"}}}}).value.is_null());
    }
    // Six notifications are posted, more than the pool's two workers, and all six reach the
    // server.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(server.next_notification()) << i;
    EXPECT_EQ(call("request_permission", bridge::Json::object()).value, "granted");
    EXPECT_EQ(call("is_permission_granted", bridge::Json::object()).value, true);
    EXPECT_TRUE(call("register_action_types", {{"types", bridge::Json::array()}}).ok());
  }
  // The hung calls never produce an outcome, so nothing is sent to the page.
  EXPECT_TRUE(caller_.view().scripts().empty());
}

}  // namespace
}  // namespace zentario::notifications
