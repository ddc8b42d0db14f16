/*
 * Builds the options object the WebView2 loader reads when it creates the environment.
 * StartOptions implements eight options interfaces: each property is a put/get pair over one
 * field, and each field starts at a program default. String getters hand out a fresh
 * CoTaskMemAlloc copy through hand_out, and scalar getters copy the value out. No custom scheme is
 * ever reported, and setting schemes is refused. make_start_options creates the object and returns
 * it as the base options interface.
 */
#include "host/windows/start_options.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <cwchar>
#include <string>

#include "base/windows/com_object.h"

namespace zentario::host::windows {
namespace {

using namespace webview2;

// The caller frees what a getter hands out with CoTaskMemFree.
HRESULT hand_out(const std::wstring& text, LPWSTR* out) {
  // A null out-pointer fails with E_POINTER before anything is allocated or written.
  if (out == nullptr) return E_POINTER;
  // The size includes the terminator: "en-US" is 5 characters, so 6 wchar_t, which is 12 bytes
  // with Windows' 2-byte wchar_t.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  // Copying size()+1 characters brings the terminator along, so the caller gets a complete string
  // of its own. An empty text still yields a one-character allocation.
  std::wmemcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

// This overload serves the BOOL and enum properties; the stored value is copied, so the caller
// frees nothing.
template <typename T>
HRESULT hand_out(T value, T* out) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

// The user's default user-interface language as a locale name ("en-US").
std::wstring user_interface_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  // MAKELCID pairs the language with the default sort. A conversion that returns 0 leaves the
  // language empty rather than failing construction.
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                       LOCALE_NAME_MAX_LENGTH, 0) == 0) {
    return L"";
  }
  return name;
}

// Setters store what they are given and getters return the stored value, so the loader reads back
// defaults unless a put changed them.
class StartOptions final : public zentario::windows::ComObject<
                               ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions2,
                               ICoreWebView2EnvironmentOptions3, ICoreWebView2EnvironmentOptions4,
                               ICoreWebView2EnvironmentOptions5, ICoreWebView2EnvironmentOptions6,
                               ICoreWebView2EnvironmentOptions7, ICoreWebView2EnvironmentOptions8> {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return hand_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null string is stored as empty, so a later get still succeeds and returns "".
    arguments_ = value != nullptr ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return hand_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value != nullptr ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return hand_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value != nullptr ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    return hand_out(single_sign_on_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) override {
    single_sign_on_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override {
    return hand_out(exclusive_folder_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override {
    exclusive_folder_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override {
    return hand_out(custom_crash_reporting_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override {
    custom_crash_reporting_ = value;
    return S_OK;
  }
  // No custom schemes are registered with the engine: the host serves its
  // schemes as http://<scheme>.localhost/ through the resource filter.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    // Both pointers are checked first; the call then reports zero registrations and a null array,
    // which the caller has nothing to free.
    if (count == nullptr || registrations == nullptr) return E_POINTER;
    *count = 0;
    *registrations = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    // The call is refused with E_NOTIMPL, so the reported list stays empty.
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) override {
    return hand_out(tracking_prevention_, value);
  }
  HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) override {
    tracking_prevention_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override {
    return hand_out(extensions_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override {
    extensions_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) override {
    return hand_out(search_kind_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) override {
    search_kind_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) override {
    return hand_out(channels_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) override {
    channels_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) override {
    return hand_out(scroll_bars_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) override {
    scroll_bars_ = value;
    return S_OK;
  }

 private:
  std::wstring arguments_ = kBrowserArguments;
  // The language is looked up once, when the object is constructed, not on each get.
  std::wstring language_ = user_interface_language();
  std::wstring target_version_ = kTargetCompatibleBrowserVersion;
  BOOL single_sign_on_ = FALSE;
  BOOL exclusive_folder_ = FALSE;
  BOOL custom_crash_reporting_ = FALSE;
  // Tracking prevention starts on; single sign-on, exclusive folder access, custom crash reporting
  // and extensions start off.
  BOOL tracking_prevention_ = TRUE;
  BOOL extensions_ = FALSE;
  COREWEBVIEW2_CHANNEL_SEARCH_KIND search_kind_ = COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE;
  // OR-ing the enumerators yields an int, hence the cast back. All four channels are allowed, and
  // the search kind above prefers the most stable runtime among them.
  COREWEBVIEW2_RELEASE_CHANNELS channels_ = static_cast<COREWEBVIEW2_RELEASE_CHANNELS>(
      COREWEBVIEW2_RELEASE_CHANNELS_STABLE | COREWEBVIEW2_RELEASE_CHANNELS_BETA |
      COREWEBVIEW2_RELEASE_CHANNELS_DEV | COREWEBVIEW2_RELEASE_CHANNELS_CANARY);
  COREWEBVIEW2_SCROLLBAR_STYLE scroll_bars_ = COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_start_options() {
  // The object is created here with its defaults, and any further configuration goes through its
  // put methods.
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new StartOptions());
}

}  // namespace zentario::host::windows
