// The WebView2 interfaces this host calls or implements, declared by hand from
// their documented binary layout: every interface derives from IUnknown, its
// own methods follow in the listed order, and every method returns HRESULT
// with the COM calling convention. Strings handed out by the engine are freed
// with CoTaskMemFree. Interfaces that only appear as parameters of methods
// this host never calls are left opaque.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <eventtoken.h>
#include <oaidl.h>
#include <objidl.h>
#include <unknwn.h>

#include <cstdint>

// COM interfaces have no destructor in their vtable; objects end through Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace zentario::host::webview2 {

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" as a GUID, at compile time.
namespace detail {
// Maps one hex character, in either case, to its value 0 to 15, so 'B' and 'b' both give 11. Any
// other character reaches the throw, and a throw met while a constexpr value is being computed is
// not a constant expression, so a bad digit in an interface id stops the build instead of
// producing a wrong GUID.
constexpr unsigned hex_digit(char c) {
  return c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
         : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                : throw "not a hex digit";
}
// Reads `count` hex digits starting at `first`, most significant first, multiplying the running
// value by 16 before adding each digit. For "0a1f" read from 0 with count 4 the value goes 0, 10,
// 161, 2591. The 64-bit result holds up to 16 digits; make_iid never asks for more than 8.
constexpr std::uint64_t hex(const char* text, int first, int count) {
  std::uint64_t value = 0;
  // Indexes `text` with no bounds check; only make_iid's fixed positions, all below 36, keep every
  // read inside the literal.
  for (int i = 0; i < count; ++i) value = value * 16 + hex_digit(text[first + i]);
  return value;
}
}  // namespace detail

// Turns the 36-character textual id into GUID fields at compile time. The parameter is a reference
// to char[37], so only a literal of exactly 36 characters plus its terminating null can bind; a
// longer or shorter string is rejected before any digit is read.
constexpr GUID make_iid(const char (&text)[37]) {
  // Only the four separator positions are checked here; every other position is checked as a digit
  // by hex_digit, so between them all 36 characters are validated, and the throw turns a bad
  // separator into a build error.
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "bad GUID";
  // Value-initialised so the struct is fully defined during constant evaluation; every field is
  // then overwritten below.
  GUID id{};
  // The first group, characters 0 to 7, is eight digits; Data1 is unsigned long, which is 32 bits
  // on Windows, so even FFFFFFFF fits the cast without loss.
  id.Data1 = static_cast<unsigned long>(detail::hex(text, 0, 8));
  // The second group, characters 9 to 12, comes after the dash at 8; four digits exactly fill the
  // 16-bit Data2.
  id.Data2 = static_cast<unsigned short>(detail::hex(text, 9, 4));
  // The third group, characters 14 to 17, skips the dash at 13 and fills Data3 the same way.
  id.Data3 = static_cast<unsigned short>(detail::hex(text, 14, 4));
  // The fourth group, characters 19 to 22, is split into two bytes: digits 19 and 20 become
  // Data4[0], and 21 and 22 become Data4[1].
  id.Data4[0] = static_cast<unsigned char>(detail::hex(text, 19, 2));
  id.Data4[1] = static_cast<unsigned char>(detail::hex(text, 21, 2));
  // The last group, characters 24 to 35, supplies the remaining six bytes two digits at a time: i
  // = 0 reads 24 and 25, i = 5 reads 34 and 35, the final characters before the null.
  for (int i = 0; i < 6; ++i)
    id.Data4[2 + i] = static_cast<unsigned char>(detail::hex(text, 24 + 2 * i, 2));
  return id;
}

// Gives the enclosing interface a kIid member computed at compile time. A static constexpr data
// member is implicitly inline since C++17, so every file that includes this header shares one
// definition with no out-of-class one. COM requests interfaces by id, so a host class implementing
// one of these must answer QueryInterface for exactly this value.
#define ZENTARIO_WV2_IID(text) static constexpr GUID kIid = make_iid(text)

// Enumerations (all 32-bit).
enum COREWEBVIEW2_CHANNEL_SEARCH_KIND : std::int32_t {
  // MOST_STABLE is the zero value, so an options object whose field starts zeroed reports it.
  COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE = 0,
  COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE = 1,
};
enum COREWEBVIEW2_RELEASE_CHANNELS : std::int32_t {
  // Each channel is its own bit, so several combine with |; for example STABLE | BETA gives 0x3,
  // and NONE is the empty set. Because | on an unscoped enum yields an integer, the result needs a
  // cast back to COREWEBVIEW2_RELEASE_CHANNELS before put_ReleaseChannels takes it.
  COREWEBVIEW2_RELEASE_CHANNELS_NONE = 0x0,
  COREWEBVIEW2_RELEASE_CHANNELS_STABLE = 0x1,
  COREWEBVIEW2_RELEASE_CHANNELS_BETA = 0x2,
  COREWEBVIEW2_RELEASE_CHANNELS_DEV = 0x4,
  COREWEBVIEW2_RELEASE_CHANNELS_CANARY = 0x8,
};
enum COREWEBVIEW2_SCROLLBAR_STYLE : std::int32_t {
  // DEFAULT is the zero value; FLUENT_OVERLAY is the only other style declared here.
  COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT = 0,
  COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY = 1,
};
// Bit flags: which requesters' requests a filter covers.
enum COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS : std::uint32_t {
  // NONE is the empty set; the three bits below can be or-ed, with the same cast as the release
  // channels.
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE = 0x0,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT = 0x1,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER = 0x2,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER = 0x4,
  // Sets all 32 bits, so it includes DOCUMENT, SHARED_WORKER and SERVICE_WORKER. It can only be
  // written because this enum's base is unsigned; 0xFFFFFFFF would not fit the signed 32-bit base
  // the other enums use.
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL = 0xFFFFFFFF,
};
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  // Only three values are declared, but an enum with a fixed base can hold any value of that base,
  // so a context read back through get_ResourceContext may be none of them and a switch over it
  // needs a default.
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER = 16,
};
enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  // PROGRAMMATIC is the zero value; MoveFocus on the controller takes one of these three.
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};
enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
  // Read through get_ProcessFailedKind; as with every fixed-base enum here, the engine may write a
  // value not listed, so code choosing a recovery from it needs a fallback case.
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
  COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED = 3,
  COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED = 4,
  COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED = 5,
  COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED = 6,
};
// Why a navigation failed.
enum COREWEBVIEW2_WEB_ERROR_STATUS : std::int32_t {
  // UNKNOWN is the zero value; the status is read through get_WebErrorStatus on the
  // completed-navigation args, and a switch over it needs a default for values not listed here.
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
};
enum COREWEBVIEW2_KEY_EVENT_KIND : std::int32_t {
  // KEY_DOWN and KEY_UP are the first two values; code that reacts only to presses has to accept
  // both KEY_DOWN and SYSTEM_KEY_DOWN if it wants keys that Windows reports as system keys.
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN = 0,
  COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP = 1,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN = 2,
  COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP = 3,
};
// What the key message's LPARAM packs, taken apart.
struct COREWEBVIEW2_PHYSICAL_KEY_STATUS {
  // Six fields of four bytes each, UINT32 and BOOL (an int), so the struct is 24 bytes with no
  // padding; the engine writes it whole through get_PhysicalKeyStatus, so field order and width
  // must stay exactly as listed.
  UINT32 RepeatCount;
  UINT32 ScanCode;
  BOOL IsExtendedKey;
  BOOL IsMenuKeyDown;
  BOOL WasKeyDown;
  BOOL IsKeyReleased;
};
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : std::int32_t {
  // PNG is the zero value.
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0,
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG = 1,
};

// Opaque: named in signatures only.
struct ICoreWebView2CustomSchemeRegistration;
// Declared only: with no members, nothing can be called on them, but methods whose signatures name
// them can still be declared, which keeps every later method in its right vtable slot.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2WindowFeatures;

// These are defined further down; declaring them first lets earlier interfaces name them, for
// example the controller's add_AcceleratorKeyPressed takes
// ICoreWebView2AcceleratorKeyPressedEventHandler, and the environment hands out the controller
// before either is defined.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2HttpHeadersCollectionIterator;
struct ICoreWebView2Deferral;
struct ICoreWebView2Settings;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2WebResourceRequest;

// ---- Creation ----

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  // After IUnknown's three slots, Invoke is the only method: the outcome code and the created
  // environment arrive together. The environment is an in-parameter, so under COM rules a host
  // implementation that keeps it beyond the call must AddRef it.
  ZENTARIO_WV2_IID("4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* result) = 0;
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  // The same shape one step later: the controller created by CreateCoreWebView2Controller comes
  // back with its outcome code.
  ZENTARIO_WV2_IID("6c4819f3-c9b7-4260-8127-c9f5bde7f68c");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* result) = 0;
};

struct ICoreWebView2Environment : IUnknown {
  ZENTARIO_WV2_IID("b96d755e-0319-4e92-a296-23436f46a1fc");
  // Occupies slot 3; the controller is not returned here but delivered later through the handler's
  // Invoke, so the handler object must stay alive until then.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // The new response comes back through the out pointer carrying a reference the caller owns and
  // releases; it is the kind of object put_Response on the resource-requested args accepts.
  virtual HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) = 0;
  // Writes a token through its out pointer; remove_NewBrowserVersionAvailable takes that same
  // token by value, so it must be kept for as long as the handler should stay connected. Every
  // add_/remove_ pair in this file follows this pattern.
  virtual HRESULT STDMETHODCALLTYPE
  add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// The start options; the host implements all eight (independent) interfaces.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  ZENTARIO_WV2_IID("2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5");
  // The engine frees what a getter like this returns with CoTaskMemFree, so an implementation must
  // hand back a copy allocated with CoTaskMemAlloc, never a pointer into its own storage.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  // The string belongs to the caller and is only valid for the call, so an implementation copies
  // it rather than keeping the pointer.
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) = 0;
};
// Each later options interface derives straight from IUnknown, not from the one before, so a class
// implementing all eight has eight separate IUnknown bases, and its QueryInterface must return
// `this` converted to the base whose kIid was requested rather than one shared pointer.
struct ICoreWebView2EnvironmentOptions2 : IUnknown {
  ZENTARIO_WV2_IID("ff85c98a-1ba7-4a6b-90c8-2b752c89e9e2");
  virtual HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) = 0;
};
struct ICoreWebView2EnvironmentOptions3 : IUnknown {
  ZENTARIO_WV2_IID("4a5c436e-a9e3-4a2e-89c3-910d3513f5cc");
  virtual HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) = 0;
};
struct ICoreWebView2EnvironmentOptions4 : IUnknown {
  ZENTARIO_WV2_IID("ac52d13f-0d38-475a-9dca-876580d6793e");
  virtual HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) = 0;
};
struct ICoreWebView2EnvironmentOptions5 : IUnknown {
  ZENTARIO_WV2_IID("0ae35d64-c47f-4464-814e-259c345d1501");
  virtual HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) = 0;
};
struct ICoreWebView2EnvironmentOptions6 : IUnknown {
  ZENTARIO_WV2_IID("57d29cc3-c84f-42a0-b0e2-effbd5e179de");
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) = 0;
};
struct ICoreWebView2EnvironmentOptions7 : IUnknown {
  ZENTARIO_WV2_IID("c48d539f-e39f-441c-ae68-1f66e570bdc5");
  virtual HRESULT STDMETHODCALLTYPE
  get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) = 0;
  // Takes the flag enum above, so a combination of channels arrives here as one value.
  virtual HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) = 0;
};
struct ICoreWebView2EnvironmentOptions8 : IUnknown {
  // The last of the eight option interfaces; the style enum is the one declared near the top of
  // the file.
  ZENTARIO_WV2_IID("7c7ecf51-e918-5caf-853c-e9a2bcc27775");
  virtual HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) = 0;
};

// ---- Controller, web view, settings ----

struct ICoreWebView2Controller : IUnknown {
  // After IUnknown's slots 0 to 2 its own methods occupy 3 to 25, twenty-three in all. Controller4
  // below depends on that count, starting its placeholders at 26, so adding or removing a method
  // here would shift every later slot.
  ZENTARIO_WV2_IID("4d00c0d1-9434-4eb6-8078-8697a560334f");
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(
      ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  // Sets the bounds and the zoom in one call instead of put_Bounds followed by put_ZoomFactor.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double factor) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
      ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                  EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  // The handler type is defined later in the file, which is why it is forward-declared above.
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  // After Close the controller's other methods are not used by this host; WindowsWebView's detach
  // is the point where the view is treated as dead.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // The web view comes back through the out pointer with a reference the caller must release.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) = 0;
};

struct ICoreWebView2Settings : IUnknown {
  // Each setting is a get/put pair over BOOL, an int, so any nonzero value read back counts as
  // true.
  ZENTARIO_WV2_IID("e562e4f0-d7fa-43ac-8d71-c05150499f00");
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;
};

// ---- Event handlers and completion handlers (the host implements them) ----

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  ZENTARIO_WV2_IID("9adbe429-f36d-432b-9ddc-f8881fbd76e3");
  // The sender and args are in-parameters valid for the duration of Invoke; a handler that keeps
  // either afterwards has to AddRef it. The other event handlers below share this shape.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationStartingEventArgs* args) = 0;
};
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("d4c185fe-c81c-4989-97af-2d3fa7ab5651");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("57213f19-00e6-49fa-8e07-898ea01ecbd2");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};
struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("5c19e9e0-092f-486b-affa-ca8231913039");
  // The args are a plain IUnknown: this event carries nothing beyond the sender.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("d33a35bf-1c49-4f98-93ab-006e0533fe1c");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
  ZENTARIO_WV2_IID("364471e7-f2be-4910-bdba-d72077d51c4b");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ContentLoadingEventArgs* args) = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("b29c7e28-fa79-41a8-8e44-65811c76dcb2");
  // The sender is the controller, not the web view, matching add_AcceleratorKeyPressed living on
  // ICoreWebView2Controller.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                           ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};
struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  ZENTARIO_WV2_IID("ab00b74c-15f1-4646-80e8-e76341d25d71");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  ZENTARIO_WV2_IID("b99369f3-9b11-47b5-bc6f-8e7895fcea17");
  // `id` is what RemoveScriptToExecuteOnDocumentCreated takes to undo the script; it is
  // engine-owned and only valid during Invoke, so it must be copied to be kept.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR id) = 0;
};
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  ZENTARIO_WV2_IID("49511172-cc67-4bca-9923-137112f4c4cc");
  // The script's result arrives as JSON text, owned by the engine for the duration of the call.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR result_json) = 0;
};

// ---- The web view ----

struct ICoreWebView2 : IUnknown {
  // After IUnknown its own methods occupy slots 3 to 60; ICoreWebView2_22 below starts its
  // placeholders at 61 on that basis, so this list must keep its order and length.
  ZENTARIO_WV2_IID("76eceacb-0462-4d94-ac83-423a6793775e");
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(
      ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(
      ICoreWebView2SourceChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(
      ICoreWebView2HistoryChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
  // The frame events reuse the top-level handler and args types, so one handler class can serve
  // both kinds of navigation.
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
      ICoreWebView2ScriptDialogOpeningEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(
      ICoreWebView2PermissionRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(
      ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
  // Registration completes asynchronously: the handler receives the outcome and the script's id
  // later, which is what WindowsWebView's attach waits for before it counts a script as installed.
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT format, IStream* image,
                 ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR method, LPCWSTR parameters_json,
                             ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
      LPCWSTR event, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
      ICoreWebView2DocumentTitleChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler,
      EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) = 0;
  // Requests are matched against filters added with AddWebResourceRequestedFilter or the _22
  // variant before they reach this event's handlers.
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
  // Takes one address pattern and one context; the _22 variant adds the requester kinds.
  virtual HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) = 0;
};

// ---- Event arguments, requests and responses (the engine implements them) ----

struct ICoreWebView2Deferral : IUnknown {
  ZENTARIO_WV2_IID("c10e7f7b-b585-46f0-a623-8befbf3e4ee0");
  // Ends a deferral taken from event args; until it is called, the event it came from stays
  // unanswered.
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  ZENTARIO_WV2_IID("5b495469-e119-438a-9b18-7604f25f2e49");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // TRUE stops the navigation. The id from get_NavigationId below is the same UINT64 the
  // completed-navigation args report, which lets a set such as WindowsWebView's cancelled_ pair a
  // cancelled start with its later end.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  ZENTARIO_WV2_IID("8155a9a4-1474-4a86-8cae-151b0fa6b8ca");
  virtual HRESULT STDMETHODCALLTYPE
  get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  ZENTARIO_WV2_IID("30d68b7d-20d9-4752-a9ca-ec8448fbb5c1");
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
  // The reason for a failure, read alongside get_IsSuccess.
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) = 0;
  // Matches the id from the starting and content-loading args of the same navigation.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// Where the runtime has it, the same object answers for the HTTP status too.
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
  // Derives from the first version rather than IUnknown, so its vtable repeats slots 3 to 5 and
  // get_HttpStatusCode sits at slot 6. It is reached by QueryInterface with this kIid on the args
  // object; on a runtime without it that query fails and only the first version's methods are
  // available.
  ZENTARIO_WV2_IID("fdf8b738-ee1e-4db2-a329-8d7d7b74d792");
  // 0 when no HTTP answer came (a network failure, a document given as text).
  virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) = 0;
};

// A new top-level document is on its way in (not for changes within one).
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  ZENTARIO_WV2_IID("0c8a1275-9b6b-4901-87ad-70df25bafa6e");
  // Tells the engine's own error page apart from a real document.
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) = 0;
  // A counter of new top-level documents, like WindowsWebView's document_, can advance on this
  // event.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// A key the engine offers the host before the page sees it (with Ctrl or Alt,
// function keys, and the like).
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
  ZENTARIO_WV2_IID("9f760f8a-fb79-42be-9990-7b56900fa9c7");
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) = 0;
  // The raw LPARAM of the key message as a signed INT; get_PhysicalKeyStatus gives the same
  // information split into fields.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  // TRUE: the engine does nothing more with the key.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  // GetDeferral lets the answer come after Invoke returns; put_NewWindow and put_Handled are the
  // two ways the host answers.
  ZENTARIO_WV2_IID("34acb11c-fc37-4418-9132-f9c21d1eafb9");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) = 0;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  ZENTARIO_WV2_IID("0f99a40c-e962-4207-9e92-e3d542eff849");
  // The address of the page that sent the message; get_WebMessageAsJson and
  // TryGetWebMessageAsString are two readings of the same message.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

struct ICoreWebView2HttpHeadersCollectionIterator : IUnknown {
  // Used as a loop: check get_HasCurrentHeader, read GetCurrentHeader, then MoveNext, which also
  // reports whether another header follows. Both strings from GetCurrentHeader are freed by the
  // caller.
  ZENTARIO_WV2_IID("0702fc30-f43b-47bb-ab52-a42cb552ad9f");
  virtual HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_next) = 0;
};

struct ICoreWebView2HttpRequestHeaders : IUnknown {
  // Returned by get_RequestHeaders on the starting args and get_Headers on a resource request.
  ZENTARIO_WV2_IID("e86cac0e-5523-465c-b536-8fb9fc8c8c60");
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
};

struct ICoreWebView2HttpResponseHeaders : IUnknown {
  // Returned by get_Headers on a response object.
  ZENTARIO_WV2_IID("03c5ff5a-9b45-4a88-881c-89a9f328619c");
  virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  // The request the engine is about to send, reached through get_Request on the resource-requested
  // args.
  ZENTARIO_WV2_IID("97055cd4-512c-4264-8b5f-e3f446cea6a5");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

struct ICoreWebView2WebResourceResponse : IUnknown {
  // A response built with CreateWebResourceResponse or read back from the args.
  ZENTARIO_WV2_IID("aafcc94f-fa27-48fd-97df-830ef75aaec9");
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) = 0;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  // GetDeferral lets the host supply its response after Invoke returns, finishing with the
  // deferral's Complete.
  ZENTARIO_WV2_IID("453e667f-12c7-49d4-be6d-ddbe7956f57a");
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};

// The loader's exports, looked up with GetProcAddress in WebView2Loader.dll.
using CreateEnvironmentWithOptionsFn = HRESULT(WINAPI*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
using GetAvailableBrowserVersionFn = HRESULT(WINAPI*)(PCWSTR browser_folder, LPWSTR* version);

// GetProcAddress takes narrow character names, hence char arrays; each must match the loader's
// export exactly, case included, or the lookup returns null.
inline constexpr char kCreateEnvironmentWithOptions[] = "CreateCoreWebView2EnvironmentWithOptions";
inline constexpr char kGetAvailableBrowserVersion[] =
    "GetAvailableCoreWebView2BrowserVersionString";

// ---- Later versions of the controller and the web view ----
// Each numbered interface extends the one before it, so its own methods come
// after all of theirs. The ones between that this host never calls hold their
// slots unnamed (answering E_NOTIMPL where a double leaves them).

#define ZENTARIO_WV2_SLOT(n) \
  virtual HRESULT STDMETHODCALLTYPE unused_slot_##n() { return E_NOTIMPL; }

// ICoreWebView2Controller2 (slots 26-27) and ICoreWebView2Controller3 (28-35),
// then its own.
struct ICoreWebView2Controller4 : ICoreWebView2Controller {
  // The id of the fourth controller version; reaching it takes a QueryInterface on the controller.
  ZENTARIO_WV2_IID("97d418d5-a426-4e49-a151-e1a10f327d9e");
  // Ten placeholders: the second version's two slots (26, 27) and the third's eight (28 to 35).
  // Declared in this order, they put get_AllowExternalDrop on slot 36 and put_AllowExternalDrop on
  // 37.
  ZENTARIO_WV2_SLOT(26)
  ZENTARIO_WV2_SLOT(27)
  ZENTARIO_WV2_SLOT(28)
  ZENTARIO_WV2_SLOT(29)
  ZENTARIO_WV2_SLOT(30)
  ZENTARIO_WV2_SLOT(31)
  ZENTARIO_WV2_SLOT(32)
  ZENTARIO_WV2_SLOT(33)
  ZENTARIO_WV2_SLOT(34)
  ZENTARIO_WV2_SLOT(35)
  // Whether the engine takes drops from outside its bounds (TRUE unless set).
  virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) = 0;
  // Slot 37, the last method this host declares on the controller.
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) = 0;
};

// ICoreWebView2_2 to ICoreWebView2_21 (slots 61-122: 7, 5, 4, 2, 1, 1, 7, 9,
// 2, 3, 3, 1, 3, 4, 3, 1, 2, 2, 1, 1 methods), then its own.
struct ICoreWebView2_22 : ICoreWebView2 {
  // The id of the twenty-second web view version; reaching it takes a QueryInterface on the web
  // view.
  ZENTARIO_WV2_IID("db75dfc7-a857-4632-a398-6969dde26c0a");
// Pastes its argument in front of each digit, so TEN_SLOTS(7) declares slots 70 to 79 and
// TEN_SLOTS(10) declares 100 to 109, each unused_slot_ name distinct. It is undefined right after
// its last use.
#define ZENTARIO_WV2_TEN_SLOTS(tens) \
  ZENTARIO_WV2_SLOT(tens##0)         \
  ZENTARIO_WV2_SLOT(tens##1)         \
  ZENTARIO_WV2_SLOT(tens##2)         \
  ZENTARIO_WV2_SLOT(tens##3)         \
  ZENTARIO_WV2_SLOT(tens##4)         \
  ZENTARIO_WV2_SLOT(tens##5)         \
  ZENTARIO_WV2_SLOT(tens##6)         \
  ZENTARIO_WV2_SLOT(tens##7)         \
  ZENTARIO_WV2_SLOT(tens##8)         \
  ZENTARIO_WV2_SLOT(tens##9)
  // Slots 61 to 69 written out, then five groups of ten for 70 to 119, then 120 to 122: 9 + 50 + 3
  // = 62 placeholders, matching the listed method counts, which also sum to 62.
  ZENTARIO_WV2_SLOT(61)
  ZENTARIO_WV2_SLOT(62)
  ZENTARIO_WV2_SLOT(63)
  ZENTARIO_WV2_SLOT(64)
  ZENTARIO_WV2_SLOT(65)
  ZENTARIO_WV2_SLOT(66)
  ZENTARIO_WV2_SLOT(67)
  ZENTARIO_WV2_SLOT(68)
  ZENTARIO_WV2_SLOT(69)
  ZENTARIO_WV2_TEN_SLOTS(7)
  ZENTARIO_WV2_TEN_SLOTS(8)
  ZENTARIO_WV2_TEN_SLOTS(9)
  ZENTARIO_WV2_TEN_SLOTS(10)
  ZENTARIO_WV2_TEN_SLOTS(11)
  ZENTARIO_WV2_SLOT(120)
  ZENTARIO_WV2_SLOT(121)
  ZENTARIO_WV2_SLOT(122)
#undef ZENTARIO_WV2_TEN_SLOTS
  // As AddWebResourceRequestedFilter, for the requesters named in the flags
  // (the older method covers documents only, not workers).
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) = 0;
  // AddWebResourceRequestedFilterWithRequestSourceKinds lands on slot 123 and this method on 124.
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) = 0;
};

#undef ZENTARIO_WV2_SLOT
#undef ZENTARIO_WV2_IID

}  // namespace zentario::host::webview2

#pragma GCC diagnostic pop
