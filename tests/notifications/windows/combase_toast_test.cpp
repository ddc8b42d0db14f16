// The poster with the system's own runtime functions. Under Wine the toast
// classes are not registered, so posting must end in a clean Failed with the
// step and the code, for watched toasts too (no wait without an outcome);
// the string functions must round-trip.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "notifications/platform.h"
#include "notifications/windows/combase_functions.h"
#include "notifications/windows/winrt_handles.h"

namespace zentario::notifications::windows {
namespace {

TEST(CombaseToast, StringsRoundTripThroughTheSystemFunctions) {
  auto functions = combase_functions();
  ASSERT_TRUE(functions) << functions.error();
  for (const std::wstring& text :
       std::vector<std::wstring>{L"", L"ai.zentario.desktop", L"Gr\u00fc\u00dfe \u2713 \U0001F600",
                                 std::wstring(L"nul\0inside", 10)}) {
    HString string(*functions);
    ASSERT_EQ(string.assign(text), S_OK);
    EXPECT_EQ(string.view(), text);
    string.reset();
    EXPECT_EQ(string.get(), nullptr);
  }
}

TEST(CombaseToast, PostingWithoutToastSupportFailsCleanly) {
  const auto poster = make_system_toast_poster("ZENTARIO AI");
  for (const bool watched : {false, true}) {
    ToastRequest request;
    request.title = "T";
    request.body = "B";
    request.buttons = {{"Open", "open"}};
    request.identity = "ai.zentario.desktop";
    request.watched = watched;
    std::promise<ToastOutcome> reported;
    poster->post(request, [&reported](ToastOutcome outcome) { reported.set_value(outcome); });
    const ToastOutcome outcome = reported.get_future().get();
    EXPECT_EQ(outcome.kind, ToastOutcome::Kind::Failed) << "watched " << watched;
    // Wine 8 has no Windows.Data.Xml.Dom.XmlDocument: class not registered.
    EXPECT_NE(outcome.error.find(" failed: "), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("(0x80040154)"), std::string::npos) << outcome.error;
  }
}

}  // namespace
}  // namespace zentario::notifications::windows
