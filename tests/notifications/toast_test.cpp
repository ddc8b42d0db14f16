// The toast document, the sound table and the toast identity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifications/toast_document.h"
#include "notifications/toast_identity.h"
#include "notifications/toast_sound.h"

namespace zentario::notifications {
namespace {

// Fixes the title and body, so only the sound varies between cases.
ToastRequest request_with_sound(std::optional<std::string> sound) {
  ToastRequest request;
  request.title = "T";
  request.body = "B";
  request.sound = std::move(sound);
  return request;
}

struct SoundCase {
  std::optional<std::string> sound;
  const char* audio;        // the audio element's XML, "" when there is none
  const char* freedesktop;  // the sound theme name, "" when none
};

// "Default" gives no audio element at all, which leaves the system sound, and no sound name. Only
// the exact names listed here are known.
TEST(ToastSound, SoundTableGivesTheAudioElement) {
  const std::vector<SoundCase> cases = {
      {"Default", "", ""},
      {"IM", R"(<audio src="ms-winsoundevent:Notification.IM"/>)", "message-new-instant"},
      {"Mail", R"(<audio src="ms-winsoundevent:Notification.Mail"/>)", "message-new-email"},
      {"Reminder", R"(<audio src="ms-winsoundevent:Notification.Reminder"/>)",
       "dialog-information"},
      {"SMS", R"(<audio src="ms-winsoundevent:Notification.SMS"/>)", "message-new-instant"},
      {"Alarm", R"(<audio src="ms-winsoundevent:Notification.Looping.Alarm"/>)",
       "alarm-clock-elapsed"},
      {"Alarm2", R"(<audio src="ms-winsoundevent:Notification.Looping.Alarm2"/>)",
       "alarm-clock-elapsed"},
      {"Alarm3", R"(<audio src="ms-winsoundevent:Notification.Looping.Alarm3"/>)",
       "alarm-clock-elapsed"},
      {"Alarm10", R"(<audio src="ms-winsoundevent:Notification.Looping.Alarm10"/>)",
       "alarm-clock-elapsed"},
      {"Call", R"(<audio src="ms-winsoundevent:Notification.Looping.Call"/>)",
       "phone-incoming-call"},
      {"Call9", R"(<audio src="ms-winsoundevent:Notification.Looping.Call9"/>)",
       "phone-incoming-call"},
      // Everything else is silent: letter case matters, and the numbering has gaps.
      {std::nullopt, R"(<audio silent="true"/>)", ""},
      {"default", R"(<audio silent="true"/>)", ""},
      {"im", R"(<audio silent="true"/>)", ""},
      {"Alarm1", R"(<audio silent="true"/>)", ""},
      {"Alarm11", R"(<audio silent="true"/>)", ""},
      {"Alarm02", R"(<audio silent="true"/>)", ""},
      {"Call0", R"(<audio silent="true"/>)", ""},
      {"alarm", R"(<audio silent="true"/>)", ""},
      {"", R"(<audio silent="true"/>)", ""},
      {"Ping", R"(<audio silent="true"/>)", ""},
  };
  for (const SoundCase& sound_case : cases) {
    const std::string label = sound_case.sound.value_or("(left out)");
    // Built for Windows major version 10.
    const XmlElement toast = build_toast_document(request_with_sound(sound_case.sound), 10);
    const XmlElement* audio = toast.child("audio");
    EXPECT_EQ(audio ? to_xml(*audio) : "", sound_case.audio) << label;
    // No sound ever loops.
    if (audio) {
      EXPECT_EQ(audio->attribute("loop"), nullptr) << label;
    }
    // toast_sound's mapping of the name also gives the freedesktop name, "" when there is none.
    EXPECT_EQ(freedesktop_sound_name(toast_sound(sound_case.sound)), sound_case.freedesktop)
        << label;
  }
}

TEST(ToastDocument, WholeDocumentWithButtons) {
  ToastRequest request = request_with_sound("Default");
  request.buttons = {{"Reply", "reply"}, {"Later", "snooze"}};
  // "Default" adds no audio element. The unused second text line is present but empty, and each
  // button becomes an action with content set to its title and arguments set to its id.
  EXPECT_EQ(to_xml(build_toast_document(request, 10)),
            R"(<toast duration="short"><visual><binding template="ToastGeneric">)"
            R"(<text id="1">T</text><text id="2"/><text id="3">B</text></binding></visual>)"
            R"(<actions><action content="Reply" arguments="reply"/>)"
            R"(<action content="Later" arguments="snooze"/></actions></toast>)");
}

TEST(ToastDocument, EmptyTextsAreStillThreeLinesInOrder) {
  ToastRequest request;
  const XmlElement toast = build_toast_document(request, 10);
  // Even with every text empty there are three text lines. A left-out sound gives silent audio.
  EXPECT_EQ(to_xml(toast), R"(<toast duration="short"><visual><binding template="ToastGeneric">)"
                           R"(<text id="1"/><text id="2"/><text id="3"/></binding></visual>)"
                           R"(<audio silent="true"/></toast>)");
  // With no buttons there is no actions element.
  EXPECT_EQ(toast.child("actions"), nullptr);
}

TEST(ToastDocument, BindingTemplateFollowsTheWindowsMajorVersion) {
  for (const auto& [major, expected] : std::vector<std::pair<unsigned, const char*>>{
           {5, "ToastText04"}, {6, "ToastText04"}, {7, "ToastGeneric"}, {10, "ToastGeneric"}}) {
    const XmlElement toast = build_toast_document(ToastRequest{}, major);
    EXPECT_EQ(*toast.child("visual")->child("binding")->attribute("template"), expected) << major;
  }
}

TEST(ToastDocument, MarkupCharactersAppearLiterally) {
  ToastRequest request;
  request.title = R"(<b>Tom & "Jerry"</b>)";
  request.body = "a < b > c &amp;";
  request.buttons = {{R"(Say "hi" & <go>)", R"(id"&<>)"}};
  const XmlElement toast = build_toast_document(request, 10);
  // The tree keeps the texts as typed; the XML text escapes them.
  const XmlElement& binding = *toast.child("visual")->child("binding");
  // The tree keeps the raw text. Only to_xml escapes it.
  EXPECT_EQ(binding.children[0].text, request.title);
  EXPECT_EQ(binding.children[2].text, request.body);
  const std::string xml = to_xml(toast);
  EXPECT_NE(xml.find(R"(<text id="1">&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;</text>)"),
            std::string::npos)
      << xml;
  // An "&amp;" in the input is escaped again, so already-escaped text is never passed through as
  // markup.
  EXPECT_NE(xml.find(R"(<text id="3">a &lt; b &gt; c &amp;amp;</text>)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(content="Say &quot;hi&quot; &amp; &lt;go&gt;")"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(arguments="id&quot;&amp;&lt;&gt;")"), std::string::npos) << xml;
}

TEST(ToastDocument, CharactersXmlCannotCarryAreReplaced) {
  ToastRequest request;
  // The literal is split so that "b" is not read as part of the \x01 escape. The length 7 keeps
  // all characters.
  request.title = std::string(
      "a\x01"
      "b\tc\nd",
      7);
  request.body = "caf\xC3\xA9 \xF0\x9F\x94\x94";
  const std::string xml = to_xml(build_toast_document(request, 10));
  // The control byte 0x01 is replaced by the bytes shown, while tab and newline pass through.
  EXPECT_NE(xml.find("<text id=\"1\">a\xEF\xBF\xBD"
                     "b\tc\nd</text>"),
            std::string::npos)
      << xml;
  // Multi-byte sequences in the body pass through unchanged.
  EXPECT_NE(xml.find("<text id=\"3\">caf\xC3\xA9 \xF0\x9F\x94\x94</text>"), std::string::npos);
}

TEST(ToastIdentity, DevelopmentFoldersFallBackToThePowerShellIdentity) {
  const std::vector<std::pair<const char*, bool>> folders = {
      {R"(C:\src\app\target\debug)", true},
      {R"(C:\src\app\target\release)", true},
      {R"(\target\release)", true},
      {R"(C:\Program Files\ZENTARIO AI)", false},
      {R"(C:\src\app\target\debug\deps)", false},
      {R"(C:\src\app\mytarget\debug)", false},
      {R"(C:\src\app\target\Release)", false},
      {R"(C:\src\app\target\debugger)", false},
      {R"(C:\src\app\target\debug\)", false},
      {"/home/u/app/target/debug", false},
      {"", false},
  };
  for (const auto& [folder, development] : folders) {
    const auto identity = toast_identity(folder, "ai.zentario.desktop");
    // A development folder gives no identity, and any other folder gives the application id passed
    // in.
    if (development) {
      EXPECT_EQ(identity, std::nullopt) << folder;
    } else {
      EXPECT_EQ(identity, "ai.zentario.desktop") << folder;
    }
  }
  // Pins the fallback identifier's length.
  EXPECT_EQ(kPowerShellToastIdentifier.size(), 76u);
}

}  // namespace
}  // namespace zentario::notifications
