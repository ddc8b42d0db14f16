// The hand-written WebView2 declarations against the documented layout: each
// interface's IID, and for every method the vtable slot it occupies (read from
// the compiler's own pointer-to-virtual-member, which holds the slot's offset).
#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/windows/webview2_abi.h"

namespace {

using namespace zentario::host::webview2;

// The vtable slot of a virtual member function (Itanium C++ ABI, as GCC lays
// it out for mingw-w64: the pointer holds 1 + the slot's byte offset).
template <typename Member>
long slot_of(Member member) {
  // The Itanium pointer to member function is two words, a function word and a this-adjustment.
  // The assertion stops the build where member pointers have another size, since the memcpy and
  // the bit test below assume exactly this layout.
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t));
  // A member pointer cannot be cast to an integer, so its bytes are copied out with memcpy, the
  // defined way to read its representation; only the first word matters here.
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  // For a virtual function the first word is 1 plus the vtable byte offset, so it is odd. A plain
  // function's address is even because code is aligned. Returning -1 for that case means a
  // non-virtual declaration never equals a documented slot, which is always 0 or more.
  if ((words[0] & 1) == 0) return -1;  // not virtual
  // Removing the 1 leaves the byte offset, and dividing by the pointer size gives the slot. For
  // Release at offset 16 on 64-bit the word is 17, and (17 - 1) / 8 = 2. On 32-bit the offset is
  // 8, the word is 9, and (9 - 1) / 4 = 2.
  return static_cast<long>((words[0] - 1) / sizeof(void*));
}

// One checked method, so that a failure can name the method and show both numbers.
struct Method {
  // The method's name as written in M, used only in failure messages.
  const char* name;
  // The slot the documented layout gives.
  long documented;
  // The slot slot_of read from the hand-written declaration, or -1 if that declaration is not
  // virtual.
  long declared;
};

// One checked interface, holding its IID in two forms and the methods whose slots are compared.
struct Interface {
  const char* name;
  // Lowercase, hyphenated and without braces, the form iid_text produces, so the two compare as
  // plain strings.
  const char* documented_iid;
  // The kIid from the hand-written header, turned into text by iid_text before comparison.
  GUID declared_iid;
  // Only the methods listed here are checked, so a list may leave some out. Slots 0 to 2 belong to
  // IUnknown, which is why most lists start at 3.
  std::vector<Method> methods;
};

// Stringizes the method name for messages and pairs the given slot with the slot read from
// &type::method. The member pointer is formed while the table is built, so a misspelled or missing
// method fails to compile rather than fails the test.
#define M(type, method, slot) \
  Method { #method, slot, slot_of(&type::method) }

// Formats a GUID in the same text form as the documented IIDs. StringFromGUID2 writes 38
// characters and a terminator, so the 40-wide buffer is enough.
std::string iid_text(const GUID& id) {
  // The buffer is zeroed so that, if StringFromGUID2 writes nothing, the loop stops at once. The
  // result is then empty and cannot match any documented IID.
  wchar_t text[40] = {};
  StringFromGUID2(id, text, 40);
  std::string result;
  // Starting one past the first character skips the '{'. Stopping at '}' or at the terminator
  // drops the closing brace and never reads past the buffer's end.
  for (const wchar_t* c = text + 1; *c != L'}' && *c != L'\0'; ++c) {
    // Only A to F are lowered. Digits and hyphens pass through unchanged, and all of them fit in a
    // char. For example, C000 becomes c000.
    result += static_cast<char>(*c >= L'A' && *c <= L'F' ? *c - L'A' + L'a' : *c);
  }
  return result;
}

// Six documented 32-bit fields, read by value from the key event's arguments.
static_assert(sizeof(COREWEBVIEW2_PHYSICAL_KEY_STATUS) == 24);
// Together with the size of 24, an offset of 20 (5 × 4) puts IsKeyReleased in the sixth 4-byte
// position with no padding. The structure is read by value, so its size and order must match the
// documented layout exactly.
static_assert(offsetof(COREWEBVIEW2_PHYSICAL_KEY_STATUS, IsKeyReleased) == 20);

// Each row pairs a documented IID and slots with what the declarations compile to. Interfaces that
// derive from others, Controller4 and CoreWebView2_22, also list a base method at its inherited
// slot (25 and 60). Their own methods are listed far above that, which checks the whole base chain
// they declare.
std::vector<Interface> documented_layout() {
  using Env = ICoreWebView2Environment;
  using Ctl = ICoreWebView2Controller;
  using View = ICoreWebView2;
  using Set = ICoreWebView2Settings;
  using O1 = ICoreWebView2EnvironmentOptions;
  using NavArgs = ICoreWebView2NavigationStartingEventArgs;
  using NewArgs = ICoreWebView2NewWindowRequestedEventArgs;
  using MsgArgs = ICoreWebView2WebMessageReceivedEventArgs;
  using ResArgs = ICoreWebView2WebResourceRequestedEventArgs;
  using Req = ICoreWebView2WebResourceRequest;
  using Res = ICoreWebView2WebResourceResponse;
  using ReqH = ICoreWebView2HttpRequestHeaders;
  using ResH = ICoreWebView2HttpResponseHeaders;
  using It = ICoreWebView2HttpHeadersCollectionIterator;
  using DoneArgs = ICoreWebView2NavigationCompletedEventArgs2;
  using KeyArgs = ICoreWebView2AcceleratorKeyPressedEventArgs;
  // Environment alone also lists AddRef and Release at 1 and 2. This confirms that the
  // hand-written classes derive from IUnknown in the first slots.
  return {
      {"Environment",
       "b96d755e-0319-4e92-a296-23436f46a1fc",
       Env::kIid,
       {M(Env, AddRef, 1), M(Env, Release, 2), M(Env, CreateCoreWebView2Controller, 3),
        M(Env, CreateWebResourceResponse, 4), M(Env, get_BrowserVersionString, 5),
        M(Env, add_NewBrowserVersionAvailable, 6), M(Env, remove_NewBrowserVersionAvailable, 7)}},
      {"EnvironmentOptions",
       "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5",
       O1::kIid,
       {M(O1, get_AdditionalBrowserArguments, 3), M(O1, put_AdditionalBrowserArguments, 4),
        M(O1, get_Language, 5), M(O1, put_Language, 6),
        M(O1, get_TargetCompatibleBrowserVersion, 7), M(O1, put_TargetCompatibleBrowserVersion, 8),
        M(O1, get_AllowSingleSignOnUsingOSPrimaryAccount, 9),
        M(O1, put_AllowSingleSignOnUsingOSPrimaryAccount, 10)}},
      {"EnvironmentOptions2",
       "ff85c98a-1ba7-4a6b-90c8-2b752c89e9e2",
       ICoreWebView2EnvironmentOptions2::kIid,
       {M(ICoreWebView2EnvironmentOptions2, get_ExclusiveUserDataFolderAccess, 3),
        M(ICoreWebView2EnvironmentOptions2, put_ExclusiveUserDataFolderAccess, 4)}},
      {"EnvironmentOptions3",
       "4a5c436e-a9e3-4a2e-89c3-910d3513f5cc",
       ICoreWebView2EnvironmentOptions3::kIid,
       {M(ICoreWebView2EnvironmentOptions3, get_IsCustomCrashReportingEnabled, 3),
        M(ICoreWebView2EnvironmentOptions3, put_IsCustomCrashReportingEnabled, 4)}},
      {"EnvironmentOptions4",
       "ac52d13f-0d38-475a-9dca-876580d6793e",
       ICoreWebView2EnvironmentOptions4::kIid,
       {M(ICoreWebView2EnvironmentOptions4, GetCustomSchemeRegistrations, 3),
        M(ICoreWebView2EnvironmentOptions4, SetCustomSchemeRegistrations, 4)}},
      {"EnvironmentOptions5",
       "0ae35d64-c47f-4464-814e-259c345d1501",
       ICoreWebView2EnvironmentOptions5::kIid,
       {M(ICoreWebView2EnvironmentOptions5, get_EnableTrackingPrevention, 3),
        M(ICoreWebView2EnvironmentOptions5, put_EnableTrackingPrevention, 4)}},
      {"EnvironmentOptions6",
       "57d29cc3-c84f-42a0-b0e2-effbd5e179de",
       ICoreWebView2EnvironmentOptions6::kIid,
       {M(ICoreWebView2EnvironmentOptions6, get_AreBrowserExtensionsEnabled, 3),
        M(ICoreWebView2EnvironmentOptions6, put_AreBrowserExtensionsEnabled, 4)}},
      {"EnvironmentOptions7",
       "c48d539f-e39f-441c-ae68-1f66e570bdc5",
       ICoreWebView2EnvironmentOptions7::kIid,
       {M(ICoreWebView2EnvironmentOptions7, get_ChannelSearchKind, 3),
        M(ICoreWebView2EnvironmentOptions7, put_ChannelSearchKind, 4),
        M(ICoreWebView2EnvironmentOptions7, get_ReleaseChannels, 5),
        M(ICoreWebView2EnvironmentOptions7, put_ReleaseChannels, 6)}},
      {"EnvironmentOptions8",
       "7c7ecf51-e918-5caf-853c-e9a2bcc27775",
       ICoreWebView2EnvironmentOptions8::kIid,
       {M(ICoreWebView2EnvironmentOptions8, get_ScrollBarStyle, 3),
        M(ICoreWebView2EnvironmentOptions8, put_ScrollBarStyle, 4)}},
      {"EnvironmentCompletedHandler",
       "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d",
       ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::kIid,
       {M(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3)}},
      {"ControllerCompletedHandler",
       "6c4819f3-c9b7-4260-8127-c9f5bde7f68c",
       ICoreWebView2CreateCoreWebView2ControllerCompletedHandler::kIid,
       {M(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3)}},
      {"Controller",
       "4d00c0d1-9434-4eb6-8078-8697a560334f",
       Ctl::kIid,
       {M(Ctl, get_IsVisible, 3),
        M(Ctl, put_IsVisible, 4),
        M(Ctl, get_Bounds, 5),
        M(Ctl, put_Bounds, 6),
        M(Ctl, get_ZoomFactor, 7),
        M(Ctl, put_ZoomFactor, 8),
        M(Ctl, add_ZoomFactorChanged, 9),
        M(Ctl, remove_ZoomFactorChanged, 10),
        M(Ctl, SetBoundsAndZoomFactor, 11),
        M(Ctl, MoveFocus, 12),
        M(Ctl, add_MoveFocusRequested, 13),
        M(Ctl, remove_MoveFocusRequested, 14),
        M(Ctl, add_GotFocus, 15),
        M(Ctl, remove_GotFocus, 16),
        M(Ctl, add_LostFocus, 17),
        M(Ctl, remove_LostFocus, 18),
        M(Ctl, add_AcceleratorKeyPressed, 19),
        M(Ctl, remove_AcceleratorKeyPressed, 20),
        M(Ctl, get_ParentWindow, 21),
        M(Ctl, put_ParentWindow, 22),
        M(Ctl, NotifyParentWindowPositionChanged, 23),
        M(Ctl, Close, 24),
        M(Ctl, get_CoreWebView2, 25)}},
      {"CoreWebView2",
       "76eceacb-0462-4d94-ac83-423a6793775e",
       View::kIid,
       {M(View, get_Settings, 3),
        M(View, get_Source, 4),
        M(View, Navigate, 5),
        M(View, NavigateToString, 6),
        M(View, add_NavigationStarting, 7),
        M(View, remove_NavigationStarting, 8),
        M(View, add_ContentLoading, 9),
        M(View, remove_ContentLoading, 10),
        M(View, add_SourceChanged, 11),
        M(View, remove_SourceChanged, 12),
        M(View, add_HistoryChanged, 13),
        M(View, remove_HistoryChanged, 14),
        M(View, add_NavigationCompleted, 15),
        M(View, remove_NavigationCompleted, 16),
        M(View, add_FrameNavigationStarting, 17),
        M(View, remove_FrameNavigationStarting, 18),
        M(View, add_FrameNavigationCompleted, 19),
        M(View, remove_FrameNavigationCompleted, 20),
        M(View, add_ScriptDialogOpening, 21),
        M(View, remove_ScriptDialogOpening, 22),
        M(View, add_PermissionRequested, 23),
        M(View, remove_PermissionRequested, 24),
        M(View, add_ProcessFailed, 25),
        M(View, remove_ProcessFailed, 26),
        M(View, AddScriptToExecuteOnDocumentCreated, 27),
        M(View, RemoveScriptToExecuteOnDocumentCreated, 28),
        M(View, ExecuteScript, 29),
        M(View, CapturePreview, 30),
        M(View, Reload, 31),
        M(View, PostWebMessageAsJson, 32),
        M(View, PostWebMessageAsString, 33),
        M(View, add_WebMessageReceived, 34),
        M(View, remove_WebMessageReceived, 35),
        M(View, CallDevToolsProtocolMethod, 36),
        M(View, get_BrowserProcessId, 37),
        M(View, get_CanGoBack, 38),
        M(View, get_CanGoForward, 39),
        M(View, GoBack, 40),
        M(View, GoForward, 41),
        M(View, GetDevToolsProtocolEventReceiver, 42),
        M(View, Stop, 43),
        M(View, add_NewWindowRequested, 44),
        M(View, remove_NewWindowRequested, 45),
        M(View, add_DocumentTitleChanged, 46),
        M(View, remove_DocumentTitleChanged, 47),
        M(View, get_DocumentTitle, 48),
        M(View, AddHostObjectToScript, 49),
        M(View, RemoveHostObjectFromScript, 50),
        M(View, OpenDevToolsWindow, 51),
        M(View, add_ContainsFullScreenElementChanged, 52),
        M(View, remove_ContainsFullScreenElementChanged, 53),
        M(View, get_ContainsFullScreenElement, 54),
        M(View, add_WebResourceRequested, 55),
        M(View, remove_WebResourceRequested, 56),
        M(View, AddWebResourceRequestedFilter, 57),
        M(View, RemoveWebResourceRequestedFilter, 58),
        M(View, add_WindowCloseRequested, 59),
        M(View, remove_WindowCloseRequested, 60)}},
      {"Settings",
       "e562e4f0-d7fa-43ac-8d71-c05150499f00",
       Set::kIid,
       {M(Set, get_IsScriptEnabled, 3), M(Set, put_IsScriptEnabled, 4),
        M(Set, get_IsWebMessageEnabled, 5), M(Set, put_IsWebMessageEnabled, 6),
        M(Set, get_AreDefaultScriptDialogsEnabled, 7),
        M(Set, put_AreDefaultScriptDialogsEnabled, 8), M(Set, get_IsStatusBarEnabled, 9),
        M(Set, put_IsStatusBarEnabled, 10), M(Set, get_AreDevToolsEnabled, 11),
        M(Set, put_AreDevToolsEnabled, 12), M(Set, get_AreDefaultContextMenusEnabled, 13),
        M(Set, put_AreDefaultContextMenusEnabled, 14), M(Set, get_AreHostObjectsAllowed, 15),
        M(Set, put_AreHostObjectsAllowed, 16), M(Set, get_IsZoomControlEnabled, 17),
        M(Set, put_IsZoomControlEnabled, 18), M(Set, get_IsBuiltInErrorPageEnabled, 19),
        M(Set, put_IsBuiltInErrorPageEnabled, 20)}},
      {"NavigationStartingEventHandler",
       "9adbe429-f36d-432b-9ddc-f8881fbd76e3",
       ICoreWebView2NavigationStartingEventHandler::kIid,
       {M(ICoreWebView2NavigationStartingEventHandler, Invoke, 3)}},
      {"NewWindowRequestedEventHandler",
       "d4c185fe-c81c-4989-97af-2d3fa7ab5651",
       ICoreWebView2NewWindowRequestedEventHandler::kIid,
       {M(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3)}},
      {"WebMessageReceivedEventHandler",
       "57213f19-00e6-49fa-8e07-898ea01ecbd2",
       ICoreWebView2WebMessageReceivedEventHandler::kIid,
       {M(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3)}},
      {"WindowCloseRequestedEventHandler",
       "5c19e9e0-092f-486b-affa-ca8231913039",
       ICoreWebView2WindowCloseRequestedEventHandler::kIid,
       {M(ICoreWebView2WindowCloseRequestedEventHandler, Invoke, 3)}},
      {"WebResourceRequestedEventHandler",
       "ab00b74c-15f1-4646-80e8-e76341d25d71",
       ICoreWebView2WebResourceRequestedEventHandler::kIid,
       {M(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3)}},
      {"AddScriptCompletedHandler",
       "b99369f3-9b11-47b5-bc6f-8e7895fcea17",
       ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler::kIid,
       {M(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3)}},
      {"ExecuteScriptCompletedHandler",
       "49511172-cc67-4bca-9923-137112f4c4cc",
       ICoreWebView2ExecuteScriptCompletedHandler::kIid,
       {M(ICoreWebView2ExecuteScriptCompletedHandler, Invoke, 3)}},
      {"ContentLoadingEventHandler",
       "364471e7-f2be-4910-bdba-d72077d51c4b",
       ICoreWebView2ContentLoadingEventHandler::kIid,
       {M(ICoreWebView2ContentLoadingEventHandler, Invoke, 3)}},
      {"AcceleratorKeyPressedEventHandler",
       "b29c7e28-fa79-41a8-8e44-65811c76dcb2",
       ICoreWebView2AcceleratorKeyPressedEventHandler::kIid,
       {M(ICoreWebView2AcceleratorKeyPressedEventHandler, Invoke, 3)}},
      {"NavigationCompletedEventArgs2",
       "fdf8b738-ee1e-4db2-a329-8d7d7b74d792",
       DoneArgs::kIid,
       {M(DoneArgs, get_IsSuccess, 3), M(DoneArgs, get_WebErrorStatus, 4),
        M(DoneArgs, get_NavigationId, 5), M(DoneArgs, get_HttpStatusCode, 6)}},
      {"ContentLoadingEventArgs",
       "0c8a1275-9b6b-4901-87ad-70df25bafa6e",
       ICoreWebView2ContentLoadingEventArgs::kIid,
       {M(ICoreWebView2ContentLoadingEventArgs, get_IsErrorPage, 3),
        M(ICoreWebView2ContentLoadingEventArgs, get_NavigationId, 4)}},
      {"AcceleratorKeyPressedEventArgs",
       "9f760f8a-fb79-42be-9990-7b56900fa9c7",
       KeyArgs::kIid,
       {M(KeyArgs, get_KeyEventKind, 3), M(KeyArgs, get_VirtualKey, 4),
        M(KeyArgs, get_KeyEventLParam, 5), M(KeyArgs, get_PhysicalKeyStatus, 6),
        M(KeyArgs, get_Handled, 7), M(KeyArgs, put_Handled, 8)}},
      {"NavigationStartingEventArgs",
       "5b495469-e119-438a-9b18-7604f25f2e49",
       NavArgs::kIid,
       {M(NavArgs, get_Uri, 3), M(NavArgs, get_IsUserInitiated, 4), M(NavArgs, get_IsRedirected, 5),
        M(NavArgs, get_RequestHeaders, 6), M(NavArgs, get_Cancel, 7), M(NavArgs, put_Cancel, 8),
        M(NavArgs, get_NavigationId, 9)}},
      {"NewWindowRequestedEventArgs",
       "34acb11c-fc37-4418-9132-f9c21d1eafb9",
       NewArgs::kIid,
       {M(NewArgs, get_Uri, 3), M(NewArgs, put_NewWindow, 4), M(NewArgs, get_NewWindow, 5),
        M(NewArgs, put_Handled, 6), M(NewArgs, get_Handled, 7), M(NewArgs, get_IsUserInitiated, 8),
        M(NewArgs, GetDeferral, 9), M(NewArgs, get_WindowFeatures, 10)}},
      {"WebMessageReceivedEventArgs",
       "0f99a40c-e962-4207-9e92-e3d542eff849",
       MsgArgs::kIid,
       {M(MsgArgs, get_Source, 3), M(MsgArgs, get_WebMessageAsJson, 4),
        M(MsgArgs, TryGetWebMessageAsString, 5)}},
      {"WebResourceRequestedEventArgs",
       "453e667f-12c7-49d4-be6d-ddbe7956f57a",
       ResArgs::kIid,
       {M(ResArgs, get_Request, 3), M(ResArgs, get_Response, 4), M(ResArgs, put_Response, 5),
        M(ResArgs, GetDeferral, 6), M(ResArgs, get_ResourceContext, 7)}},
      {"WebResourceRequest",
       "97055cd4-512c-4264-8b5f-e3f446cea6a5",
       Req::kIid,
       {M(Req, get_Uri, 3), M(Req, put_Uri, 4), M(Req, get_Method, 5), M(Req, put_Method, 6),
        M(Req, get_Content, 7), M(Req, put_Content, 8), M(Req, get_Headers, 9)}},
      {"WebResourceResponse",
       "aafcc94f-fa27-48fd-97df-830ef75aaec9",
       Res::kIid,
       {M(Res, get_Content, 3), M(Res, put_Content, 4), M(Res, get_Headers, 5),
        M(Res, get_StatusCode, 6), M(Res, put_StatusCode, 7), M(Res, get_ReasonPhrase, 8),
        M(Res, put_ReasonPhrase, 9)}},
      {"HttpRequestHeaders",
       "e86cac0e-5523-465c-b536-8fb9fc8c8c60",
       ReqH::kIid,
       {M(ReqH, GetHeader, 3), M(ReqH, GetHeaders, 4), M(ReqH, Contains, 5), M(ReqH, SetHeader, 6),
        M(ReqH, RemoveHeader, 7), M(ReqH, GetIterator, 8)}},
      {"HttpResponseHeaders",
       "03c5ff5a-9b45-4a88-881c-89a9f328619c",
       ResH::kIid,
       {M(ResH, AppendHeader, 3), M(ResH, Contains, 4), M(ResH, GetHeader, 5),
        M(ResH, GetHeaders, 6), M(ResH, GetIterator, 7)}},
      {"HttpHeadersCollectionIterator",
       "0702fc30-f43b-47bb-ab52-a42cb552ad9f",
       It::kIid,
       {M(It, GetCurrentHeader, 3), M(It, get_HasCurrentHeader, 4), M(It, MoveNext, 5)}},
      {"Deferral",
       "c10e7f7b-b585-46f0-a623-8befbf3e4ee0",
       ICoreWebView2Deferral::kIid,
       {M(ICoreWebView2Deferral, Complete, 3)}},
      {"Controller4",
       "97d418d5-a426-4e49-a151-e1a10f327d9e",
       ICoreWebView2Controller4::kIid,
       {M(ICoreWebView2Controller4, get_CoreWebView2, 25),
        M(ICoreWebView2Controller4, get_AllowExternalDrop, 36),
        M(ICoreWebView2Controller4, put_AllowExternalDrop, 37)}},
      {"CoreWebView2_22",
       "db75dfc7-a857-4632-a398-6969dde26c0a",
       ICoreWebView2_22::kIid,
       {M(ICoreWebView2_22, remove_WindowCloseRequested, 60),
        M(ICoreWebView2_22, AddWebResourceRequestedFilterWithRequestSourceKinds, 123),
        M(ICoreWebView2_22, RemoveWebResourceRequestedFilterWithRequestSourceKinds, 124)}},
  };
}

// The one checking test. For every interface in the table, it compares the IID and then every
// listed slot.
TEST(WebView2Layout, EveryDeclaredInterfaceHasTheDocumentedIidAndSlots) {
  // documented_layout builds its table on each call, so every slot_of result here is read from the
  // current declarations.
  for (const auto& declared : documented_layout()) {
    // Adds the interface name to every failure inside this loop. Method names alone, such as
    // Invoke or get_Uri, repeat across interfaces.
    SCOPED_TRACE(declared.name);
    // EXPECT, not ASSERT, so one wrong IID does not hide slot mismatches in the same or later
    // interfaces.
    EXPECT_EQ(iid_text(declared.declared_iid), declared.documented_iid);
    for (const auto& method : declared.methods) {
      // A declared slot of -1 marks a method that is not virtual. Any other mismatch means a
      // missing, extra or reordered method before it in the declaration.
      EXPECT_EQ(method.declared, method.documented) << method.name;
    }
  }
}

// The slot reading itself, on a layout known independently: IUnknown's.
TEST(WebView2Layout, SlotsAreReadAsTheCompilerLaysThemOut) {
  // This test checks slot_of itself against the standard COM layout, so a wrong result above
  // cannot come from the reading. The cast selects the (REFIID, void**) overload, so the pointer
  // names the virtual QueryInterface at slot 0. A slot of 0 also shows that offset 0 is stored as
  // 1 and not taken as non-virtual.
  EXPECT_EQ(slot_of(static_cast<HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**)>(
                &IUnknown::QueryInterface)),
            0);
  // AddRef directly follows QueryInterface.
  EXPECT_EQ(slot_of(&IUnknown::AddRef), 1);
  // Release is the last of IUnknown's three.
  EXPECT_EQ(slot_of(&IUnknown::Release), 2);
  // IStream derives from ISequentialStream, whose Read comes first after IUnknown's three. Read
  // reached through IStream therefore sits at slot 3, which checks a slot inherited through two
  // levels.
  EXPECT_EQ(slot_of(&IStream::Read), 3);  // ISequentialStream::Read
  // Clone is IStream's last method: Read and Write take slots 3 and 4, then IStream's nine methods
  // run from Seek at 5 to Clone at 13.
  EXPECT_EQ(slot_of(&IStream::Clone), 13);
  // Checks iid_text against a GUID whose text is well known. It shows the braces are dropped, the
  // case is lowered and the hyphens are kept.
  EXPECT_EQ(iid_text(IID_IUnknown), "00000000-0000-0000-c000-000000000046");
}

}  // namespace
