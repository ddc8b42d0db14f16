// The hand-written runtime interfaces against the published interface
// tables: each identifier, and which method answers at each vtable slot. A
// method declared out of order would call the wrong function on Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "notifications/windows/toast_event_handlers.h"
#include "winrt_stubs.h"

namespace zentario::notifications::windows {
namespace {

// Formats a GUID the way the published identifiers are written: lowercase hex, no braces, with
// Data1 as 8 digits, Data2 and Data3 as 4 each, then the 8 Data4 bytes split 2 and 6 around a
// hyphen. The result is 36 characters, which fits in 40 with the terminator.
std::string guid_text(const GUID& guid) {
  char text[40];
  // Data1 is cast to unsigned long so that it matches %08lx whatever integer type the GUID
  // declares it as.
  std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

// The last three cases are particular instantiations of the generic TypedEventHandler, and each
// instantiation has its own identifier. So each handler interface is checked against the text for
// its own type arguments.
TEST(WinRtAbi, InterfaceIdentifiers) {
  struct Case {
    const char* name;
    GUID iid;
    const char* published;
  };
  const std::vector<Case> cases = {
      {"IUnknown", kIidUnknown, "00000000-0000-0000-c000-000000000046"},
      {"IInspectable", kIidInspectable, "af86e2e0-b12d-4c6a-9c5a-d7aa65101e90"},
      {"IAgileObject", kIidAgileObject, "94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90"},
      {"IXmlDocument", IXmlDocument::kIid, "f7f3a506-1e87-42d6-bcfb-b8c809fa5494"},
      {"IXmlNode", IXmlNode::kIid, "1c741d59-2122-47d5-a856-83f3d4214875"},
      {"IXmlElement", IXmlElement::kIid, "2dfb8a1f-6b10-4ef8-9f83-efcce8faec37"},
      {"IXmlText", IXmlText::kIid, "f931a4cb-308d-4760-a1d5-43b67450ac7e"},
      {"IToastNotificationManagerStatics", IToastNotificationManagerStatics::kIid,
       "50ac103f-d235-4598-bbef-98fe4d1a3ad4"},
      {"IToastNotifier", IToastNotifier::kIid, "75927b93-03f3-41ec-91d3-6e5bac1b38e7"},
      {"IToastNotificationFactory", IToastNotificationFactory::kIid,
       "04124b20-82c6-4229-b109-fd9ed4662b53"},
      {"IToastNotification", IToastNotification::kIid, "997e2675-059e-4e60-8b06-1760917c8b80"},
      {"IToastActivatedEventArgs", IToastActivatedEventArgs::kIid,
       "e3bf92f3-c197-436f-8265-0625824f8dac"},
      {"IToastDismissedEventArgs", IToastDismissedEventArgs::kIid,
       "3f89d935-d9cb-4538-a0f0-ffe7659938f8"},
      {"IToastFailedEventArgs", IToastFailedEventArgs::kIid,
       "35176862-cfd4-44f8-ad64-f500fd896c3b"},
      {"TypedEventHandler<ToastNotification, Object>", IToastActivatedHandler::kIid,
       "ab54de2d-97d9-5528-b6ad-105afe156530"},
      {"TypedEventHandler<ToastNotification, ToastDismissedEventArgs>",
       IToastDismissedHandler::kIid, "61c2402f-0ed0-5a18-ab69-59f4aa99a368"},
      {"TypedEventHandler<ToastNotification, ToastFailedEventArgs>", IToastFailedHandler::kIid,
       "95e3e803-c969-5e3a-9753-ea2ad22a9a33"},
  };
  // The interface name is streamed with the failure so that a mismatch says which declaration is
  // wrong.
  for (const Case& c : cases) EXPECT_EQ(guid_text(c.iid), c.published) << c.name;
}

// Calls every slot of the object's vtable with the object alone and notes
// which slot number the answering stub method carries. Stub methods never
// touch their parameters, so the missing arguments are never read.
template <typename Interface, typename Stub>
std::vector<int> answering_slots(int slot_count) {
  // The stub is a stack object whose AddRef and Release only return 1, so calling slots 1 and 2
  // frees nothing.
  Stub stub;
  Interface* object = &stub;
  // A polymorphic object's first pointer is its vtable pointer, which is the layout COM depends
  // on. Reading it through Interface* gives the table that Windows would see.
  void** vtable = *reinterpret_cast<void***>(object);
  std::vector<int> answered;
  for (int slot = 0; slot < slot_count; ++slot) {
    // Resetting before each call means a slot that reaches no SLOT method shows as -1 instead of
    // repeating the previous slot's number.
    stub.last_slot = -1;
    using AnySlot = HRESULT(STDMETHODCALLTYPE*)(Interface*);
    // The returned HRESULT is discarded; only the number the called method wrote into last_slot
    // matters.
    reinterpret_cast<AnySlot>(vtable[slot])(object);
    // Entry i holds the number claimed by the method at slot i. If two methods were declared in
    // swapped order, the result would read, for example, {..., 8, 7, ...} where 7, 8 is expected.
    answered.push_back(stub.last_slot);
  }
  return answered;
}

TEST(WinRtAbi, EveryMethodSitsAtItsPublishedSlot) {
  using namespace testing;
  struct Case {
    const char* name;
    int slots;  // 6 of IInspectable plus the interface's own
    // Holds one template instantiation per case, so each row runs with its own interface and stub
    // types behind the same signature.
    std::function<std::vector<int>(int)> answers;
  };
  // Each count must reach the stub's last SLOT number. For example, IXmlNode is 6 + 23 = 29 slots,
  // numbered 0..28, and XmlNodeStub ends at SLOT(28).
  const std::vector<Case> cases = {
      {"IXmlDocument", 6 + 17, answering_slots<IXmlDocument, XmlDocumentStub>},
      {"IXmlNode", 6 + 23, answering_slots<IXmlNode, XmlNodeStub>},
      {"IXmlElement", 6 + 13, answering_slots<IXmlElement, XmlElementStub>},
      {"IXmlText", 6 + 1, answering_slots<IXmlText, XmlTextStub>},
      {"IToastNotificationManagerStatics", 6 + 3,
       answering_slots<IToastNotificationManagerStatics, ToastNotificationManagerStaticsStub>},
      {"IToastNotifier", 6 + 6, answering_slots<IToastNotifier, ToastNotifierStub>},
      {"IToastNotificationFactory", 6 + 1,
       answering_slots<IToastNotificationFactory, ToastNotificationFactoryStub>},
      {"IToastNotification", 6 + 9, answering_slots<IToastNotification, ToastNotificationStub>},
      {"IToastActivatedEventArgs", 6 + 1,
       answering_slots<IToastActivatedEventArgs, ToastActivatedEventArgsStub>},
      {"IToastDismissedEventArgs", 6 + 1,
       answering_slots<IToastDismissedEventArgs, ToastDismissedEventArgsStub>},
      {"IToastFailedEventArgs", 6 + 1,
       answering_slots<IToastFailedEventArgs, ToastFailedEventArgsStub>},
  };
  for (const Case& c : cases) {
    std::vector<int> expected;
    // The expected answer is simply 0..slots-1; for IXmlText that is {0, 1, ..., 6}.
    for (int slot = 0; slot < c.slots; ++slot) expected.push_back(slot);
    EXPECT_EQ(c.answers(c.slots), expected) << c.name;
  }
}

// Obtains the IUnknown that QueryInterface hands out. The AddRef check further down expects this
// to be the handler's only reference once the handler's own ComPtr is gone.
template <typename Handler>
ComPtr<IUnknown> unknown_of(const ComPtr<Handler>& handler) {
  ComPtr<IUnknown> unknown;
  handler->QueryInterface(kIidUnknown, unknown.put_void());
  return unknown;
}

// The program's own event handlers as Windows sees them: IUnknown plus Invoke
// at slot 3, answering their delegate interface, IUnknown and IAgileObject
// (so any thread may call them), counting references, and offering their
// outcome when invoked.
TEST(WinRtAbi, EventHandlersAreAgileDelegatesWithInvokeAtSlotThree) {
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, IToastNotification*, IUnknown*);
  // Outlives every lambda that captures it by reference, because the cases are used only inside
  // this test.
  const Functions no_functions;
  struct Case {
    const char* name;
    GUID delegate;
    std::function<ComPtr<IUnknown>(std::shared_ptr<OutcomeSlot>)> make;
    ToastOutcome::Kind outcome;  // from Invoke with null arguments
  };
  const std::vector<Case> cases = {
      {"Activated", IToastActivatedHandler::kIid,
       [&](std::shared_ptr<OutcomeSlot> slot) {
         return unknown_of(make_activated_handler(std::move(slot), no_functions));
       },
       ToastOutcome::Kind::Failed},
      {"Dismissed", IToastDismissedHandler::kIid,
       [](std::shared_ptr<OutcomeSlot> slot) {
         return unknown_of(make_dismissed_handler(std::move(slot)));
       },
       ToastOutcome::Kind::Dismissed},
      {"Failed", IToastFailedHandler::kIid,
       [](std::shared_ptr<OutcomeSlot> slot) {
         return unknown_of(make_failed_handler(std::move(slot)));
       },
       ToastOutcome::Kind::Failed},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh slot, so an outcome left by an earlier case cannot satisfy this
    // case's wait.
    auto slot = std::make_shared<OutcomeSlot>();
    ComPtr<IUnknown> handler = c.make(slot);
    // ASSERT rather than EXPECT, because every step below dereferences the handler.
    ASSERT_TRUE(handler) << c.name;

    // All three identifiers must return the very same pointer, which means the delegate, IUnknown
    // and agility share one vtable and need no pointer adjustment.
    for (const GUID& iid : {c.delegate, kIidUnknown, kIidAgileObject}) {
      void* answered = nullptr;
      EXPECT_EQ(handler->QueryInterface(iid, &answered), S_OK) << c.name << " " << guid_text(iid);
      EXPECT_EQ(answered, handler.get()) << c.name;
      // Gives back the reference that QueryInterface added, keeping the count at 1 for the
      // reference checks below.
      if (answered != nullptr) static_cast<IUnknown*>(answered)->Release();
    }
    // Starting non-null, pointing at itself, makes the null check after the call prove that the
    // refusal cleared the out pointer.
    void* refused = &refused;
    EXPECT_EQ(handler->QueryInterface(kIidInspectable, &refused), E_NOINTERFACE) << c.name;
    EXPECT_EQ(refused, nullptr) << c.name;

    // Calls slot 3 straight from the vtable with null sender and arguments, as the runtime would
    // call it, instead of through a C++ method name.
    void** vtable = *reinterpret_cast<void***>(handler.get());
    EXPECT_EQ(reinterpret_cast<Invoke>(vtable[3])(handler.get(), nullptr, nullptr), S_OK);
    // wait() blocks until the handler stores an outcome. With null arguments, the activated and
    // failed handlers report Failed and the dismissed handler reports Dismissed.
    EXPECT_EQ(slot->wait().kind, c.outcome) << c.name;

    // The ComPtr holds the one reference, so AddRef returns 2 and the matching Release returns 1.
    EXPECT_EQ(handler->AddRef(), 2u) << c.name;
    EXPECT_EQ(handler->Release(), 1u) << c.name;
    IUnknown* raw = handler.get();
    raw->AddRef();
    // Dropping the ComPtr leaves only the raw reference taken just above, so the next Release is
    // the last and must reach 0.
    handler.reset();
    EXPECT_EQ(raw->Release(), 0u) << c.name << ": the last reference frees the handler";
  }
}

}  // namespace
}  // namespace zentario::notifications::windows
