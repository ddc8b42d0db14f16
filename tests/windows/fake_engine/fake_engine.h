// A stand-in for the WebView2 engine and its loader, built as a DLL named
// WebView2Loader.dll for tests only. The real host loads it exactly as it
// loads Microsoft's loader and drives it through the same COM interfaces;
// the test reaches the engine's side through zentario_fake_engine().
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zentario::testing {

// What the host handed over when creating the environment.
struct StartRecord {
  bool called = false;
  bool browser_folder_given = false;
  std::wstring user_data_folder;
  bool options_given = false;
  std::wstring arguments;
  std::wstring language;
  std::wstring target_version;
  BOOL single_sign_on = -1;
  // -1: the options object did not answer that interface.
  int exclusive_folder = -1;
  int custom_crash_reporting = -1;
  int scheme_registrations = -1;
  int tracking_prevention = -1;
  int extensions = -1;
  int channel_search_kind = -1;
  int release_channels = -1;
  int scroll_bar_style = -1;
};

struct ResourceAnswer {
  bool completed = false;  // the deferral was completed (or no deferral was taken)
  bool deferred = false;
  bool has_response = false;
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::string body;
  std::uint64_t body_bytes_read = 0;  // of a body made as it is read
};

class FakeEngine {
 public:
  // Forgets everything; the next environment creation fails with
  // `environment_result` when it is a failure.
  virtual void reset(HRESULT environment_result) = 0;
  // The next controller creation first destroys the window its parent
  // belongs to, as a user closing the window while the engine starts would.
  virtual void close_window_during_start() = 0;

  virtual StartRecord start() const = 0;
  virtual HWND controller_parent() const = 0;
  virtual RECT bounds() const = 0;
  virtual bool visible() const = 0;
  virtual bool closed() const = 0;
  virtual std::map<std::wstring, BOOL> settings() const = 0;
  virtual std::vector<std::wstring> scripts() const = 0;
  virtual std::vector<std::pair<std::wstring, int>> filters() const = 0;
  // Filters added with request source kinds (the newer method), with the kinds.
  virtual std::vector<std::pair<std::wstring, std::uint32_t>> filters_with_source_kinds() const = 0;
  // Whether the controller and the view answer for their newer interfaces
  // (the external-drop switch, the filter with source kinds); they do unless
  // told otherwise after reset(), as an older runtime would not.
  virtual void offer_newer_interfaces(bool offered) = 0;
  // What the host set for external drops: -1 never set, else the BOOL.
  virtual int allow_external_drop() const = 0;
  // A child window the engine creates after it started, in the controller's
  // parent, taking drops itself unless external drops are off. Returns it.
  virtual HWND create_late_child_window() = 0;
  // Whether the engine's own drop target (one that hands drops to the page)
  // is registered on that window.
  virtual bool engine_target_on(HWND window) const = 0;
  virtual std::vector<std::wstring> navigations() const = 0;
  virtual std::vector<std::wstring> executed_scripts() const = 0;
  // Documents given as text (NavigateToString), and how often Reload came.
  virtual std::vector<std::wstring> pages() const = 0;
  virtual int reloads() const = 0;
  // How many new top-level documents the engine announced (ContentLoading):
  // one for each navigation that went ahead, given text or reload.
  virtual int documents() const = 0;
  // Whether every event and completion the engine owes has been raised.
  virtual bool idle() const = 0;

  // Engine events, raised on the calling (user-interface) thread. Each
  // returns what the host's handler left in the event's arguments.
  // A navigation the page starts (a link, location.reload()); one that is
  // not cancelled brings a new document.
  virtual bool start_navigation(const std::wstring& uri) = 0;    // cancelled?
  virtual bool request_new_window(const std::wstring& uri) = 0;  // handled without a window?
  virtual void post_message(const std::wstring& source, const std::wstring& text,
                            bool as_string) = 0;
  virtual void request_close() = 0;
  // A key event while the engine has the focus (a COREWEBVIEW2_KEY_EVENT_KIND
  // value); the modifiers are the thread's keyboard state. Handled by the host?
  virtual bool press_key(UINT key, int kind) = 0;
  // A process of the engine failed (a COREWEBVIEW2_PROCESS_FAILED_KIND value).
  virtual void fail_process(int kind) = 0;
  // The current navigation ended, loaded (with HTTP status 200) or not.
  virtual void complete_navigation(bool success) = 0;
  // The next navigation the host starts (Navigate, Reload) fails by itself
  // with this COREWEBVIEW2_WEB_ERROR_STATUS value, or, with an HTTP status,
  // loads the server's answer and reports it unsuccessful.
  virtual void fail_next_navigation(int web_error_status, int http_status = 0) = 0;
  // The next navigation the host starts gets no answer (no document) until
  // answer_held_navigation(), as a server that is slow to answer.
  virtual void hold_next_navigation() = 0;
  virtual void answer_held_navigation() = 0;
  // Returns the request's number for resource_answer().
  virtual int request_resource(const std::wstring& uri, const std::wstring& method,
                               const std::vector<std::pair<std::wstring, std::wstring>>& headers,
                               const std::string& body) = 0;
  // A POST whose body of `size` bytes is made as the host reads it (so any
  // size costs no memory); the answer counts how much was read.
  virtual int request_resource_with_body_of(const std::wstring& uri, std::uint64_t size) = 0;
  virtual ResourceAnswer resource_answer(int request) const = 0;

 protected:
  ~FakeEngine() = default;
};

using FakeEngineFn = FakeEngine* (*)();
inline constexpr char kFakeEngineExport[] = "zentario_fake_engine";

}  // namespace zentario::testing
