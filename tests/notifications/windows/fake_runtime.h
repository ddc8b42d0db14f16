// An in-process stand-in for the Windows Runtime pieces the toast poster
// uses: strings, the XML document, the toast factory, the notifier manager
// and the notifier. It records what the poster did, fails a named step on
// request, counts its live objects and strings, and lets a test fire the
// toast's events.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "notifications/windows/winrt_handles.h"
#include "notifications/xml_element.h"
#include "winrt_stubs.h"

namespace zentario::notifications::windows::testing {

class FakeToast;

class FakeRuntime {
 public:
  FakeRuntime() = default;
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  // The table the poster is given; every entry calls into this runtime.
  Functions functions();

  // The step that fails (names as in fail_if), and with what.
  std::string fail_step;
  HRESULT fail_result = E_ACCESSDENIED;
  HRESULT initialize_result = S_OK;
  HRESULT fail_if(const char* step) const { return fail_step == step ? fail_result : S_OK; }

  // Bookkeeping for leak checks.
  std::atomic<int> live_objects{0};
  std::atomic<int> bad_string_deletes{0};
  int live_strings();
  std::atomic<int> apartment_joins{0};
  std::atomic<int> apartment_leaves{0};

  // What the poster did.
  std::mutex mutex;
  std::vector<std::wstring> notifier_ids;
  int shows = 0;
  // How many handlers the shown toast had when Show was called: an event
  // may come as soon as the toast is up.
  std::size_t handlers_at_show = 0;
  // The toast last created, kept while a test fires its events.
  ComPtr<FakeToast> toast;
  // Blocks until Show was called `count` times (no time limit).
  void wait_for_shows(int count);
  void record_show(std::size_t handlers);

  // Fake strings, usable by the test as well.
  HSTRING make_string(std::wstring_view text);
  std::wstring text_of(HSTRING string);

 private:
  std::condition_variable shown_;
  std::mutex strings_mutex_;
  std::map<const void*, std::wstring> strings_;
  int next_string_ = 0;
};

// The element tree of a fake document, as the portable XmlElement (text nodes
// joined into the element's text).
XmlElement document_tree(IXmlDocument* document);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Reference counting shared by the fakes.
class FakeObject {
 public:
  explicit FakeObject(FakeRuntime& runtime) : runtime_(runtime) { ++runtime_.live_objects; }
  virtual ~FakeObject() { --runtime_.live_objects; }
  ULONG add_reference() { return ++references_; }
  ULONG release_reference() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  FakeRuntime& runtime_;

 private:
  std::atomic<ULONG> references_{1};
};

#define FAKE_REFERENCES                                                 \
  ULONG STDMETHODCALLTYPE AddRef() override { return add_reference(); } \
  ULONG STDMETHODCALLTYPE Release() override { return release_reference(); }

// A toast whose handlers the test can call as Windows would.
class FakeToast final : public ToastNotificationStub, public FakeObject {
 public:
  FakeToast(FakeRuntime& runtime, IXmlDocument* content);
  ~FakeToast() override;
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE get_Content(IXmlDocument** content) override;
  HRESULT STDMETHODCALLTYPE add_Dismissed(IToastDismissedHandler* handler,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_Activated(IToastActivatedHandler* handler,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_Failed(IToastFailedHandler* handler,
                                       EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_Failed(EventRegistrationToken token) override;

  // Each calls every handler registered for the event at that moment.
  void fire_activated(std::wstring_view argument);
  void fire_activated_with(IInspectable* args);
  void fire_dismissed(ToastDismissalReason reason);
  void fire_failed(HRESULT error);

  std::size_t registered_handlers();
  // What Release gave for each handler when it was removed: 0 means the
  // removal dropped the last reference.
  std::vector<ULONG> references_left_at_removal();
  IXmlDocument* content() const { return content_; }

 private:
  template <typename Handler>
  HRESULT add(std::map<INT64, Handler*>& handlers, Handler* handler, EventRegistrationToken* token,
              const char* step);
  template <typename Handler>
  HRESULT remove(std::map<INT64, Handler*>& handlers, EventRegistrationToken token);
  template <typename Handler>
  std::vector<ComPtr<Handler>> snapshot(std::map<INT64, Handler*>& handlers);

  IXmlDocument* content_;
  std::mutex mutex_;
  INT64 next_token_ = 1;
  std::map<INT64, IToastDismissedHandler*> dismissed_;
  std::map<INT64, IToastActivatedHandler*> activated_;
  std::map<INT64, IToastFailedHandler*> failed_;
  std::vector<ULONG> left_at_removal_;
};

// Activated-event arguments that answer IInspectable only, as an object of
// the wrong kind would.
class FakeOpaqueArgs final : public XmlTextStub, public FakeObject {
 public:
  using FakeObject::FakeObject;
  FAKE_REFERENCES
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
};

#pragma GCC diagnostic pop

}  // namespace zentario::notifications::windows::testing
