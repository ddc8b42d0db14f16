// The engine side of the test double: environment, controller, web view,
// settings, event arguments and resource objects, recording what the host
// does and answering as the engine documents. Completions arrive later on
// the calling thread (through a thread timer), as the real engine's do.
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "base/windows/com_object.h"
#include "base/windows/com_ptr.h"
#include "fake_engine.h"
#include "host/windows/webview2_abi.h"

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

using namespace zentario::host::webview2;
using zentario::testing::ResourceAnswer;
using zentario::testing::StartRecord;
using zentario::windows::ComObject;
using zentario::windows::ComPtr;

// Defines an override that does nothing but return E_NOTIMPL. The argument types after the name
// make the signature match the pure virtual it overrides, so `override` rejects any mismatch at
// compile time, and a host that calls such a method gets a failed HRESULT back.
#define NOT_USED(name, ...) \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// Copies text and its terminator into memory from CoTaskMemAlloc, which the COM caller then owns
// and frees with CoTaskMemFree, as out-strings of these interfaces are passed. For example, L"ab"
// takes 3 wchar_t, which is 6 bytes.
HRESULT hand_out(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::wmemcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

// The reverse of hand_out, for strings the host's options object hands out: it copies the string
// and then frees it with CoTaskMemFree. A null string becomes an empty one, and CoTaskMemFree
// accepts null.
std::wstring take(LPWSTR text) {
  std::wstring result = text != nullptr ? text : L"";
  CoTaskMemFree(text);
  return result;
}

// Reads a whole response stream into bytes, 4096 at a time, so a Response keeps its own copy of
// the body. A null stream gives an empty body.
std::string read_all(IStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  LARGE_INTEGER start{};
  // Rewinds first so a stream left at its end, as after writing it, is still read whole. The Seek
  // result is not checked, so a stream that cannot seek is read from wherever it stands.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  char buffer[4096];
  ULONG read = 0;
  // Stops on a failed Read or on a read of zero bytes. A short read that returns S_FALSE still
  // counts as success, so the last partial chunk is kept.
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

// When ZENTARIO_ENGINE_JOURNAL names a folder, the double also writes what it
// was given there (scripts as script-<n>.js, navigations one per line), for
// tests that run a whole program with it in another process.
std::wstring journal_folder() {
  // Gives an empty string when the variable is unset or too long. When the value does not fit,
  // GetEnvironmentVariableW returns the size it needs, which is MAX_PATH or more, instead of the
  // length, and the range check turns that into empty.
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"ZENTARIO_ENGINE_JOURNAL", folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// Writes text as UTF-8 into `file` within the journal folder. With `append`, OPEN_ALWAYS and
// FILE_APPEND_DATA create the file if needed and add to its end; otherwise CREATE_ALWAYS replaces
// it. It does nothing when there is no folder or the file cannot be opened, and it reads the
// folder again on every call.
void journal(const std::wstring& file, const std::wstring& text, bool append) {
  const std::wstring folder = journal_folder();
  if (folder.empty()) return;
  HANDLE out = CreateFileW((folder + L"\\" + file).c_str(),
                           append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  // The first call only sizes the UTF-8 result and the second fills it, with no terminator since
  // the length is explicit. For example, L"é" becomes 2 bytes. Empty text gives a size of 0, and
  // then zero bytes are written.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(out);
}

// When ZENTARIO_ENGINE_PAGE_NAVIGATES names an address, the page asks to go
// there once the first document is loading (as a script setting
// location.href does), and the outcome is journalled.
std::wstring page_navigation() {
  // Works like journal_folder, with a 2048-character limit: an unset or longer value gives an
  // empty address, and then no page navigation is raised.
  wchar_t address[2048] = {};
  const DWORD length = GetEnvironmentVariableW(L"ZENTARIO_ENGINE_PAGE_NAVIGATES", address, 2048);
  return length > 0 && length < 2048 ? std::wstring(address, length) : std::wstring();
}

// Work the engine does "later": run from a thread timer on this thread.
std::deque<std::function<void()>>& later_queue() {
  // One queue for the whole process, shared by every environment, controller and view;
  // Probe::reset clears it, and Probe::idle reports whether it is empty.
  static std::deque<std::function<void()>> queue;
  return queue;
}
// Kills its own timer first, because a thread timer repeats. It then drains the queue in order,
// including work queued by items while they run, since the loop checks for emptiness again each
// time. Later() sets a new timer each call, so extra timers may fire and find nothing to do.
void CALLBACK run_later(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  while (!later_queue().empty()) {
    auto work = std::move(later_queue().front());
    later_queue().pop_front();
    work();
  }
}
// Queues work and sets a zero-delay thread timer. The work runs only when this thread dispatches
// WM_TIMER from its message loop, so it never runs inside the call that queued it, and items run
// in the order they were queued.
void later(std::function<void()> work) {
  later_queue().push_back(std::move(work));
  SetTimer(nullptr, 0, 0, run_later);
}

// Runs its completion at most once: std::exchange clears it before the call, so a second Complete
// does nothing and still returns S_OK.
class Deferral final : public ComObject<ICoreWebView2Deferral> {
 public:
  // on_complete may be empty, in which case Complete only returns S_OK.
  explicit Deferral(std::function<void()> on_complete) : on_complete_(std::move(on_complete)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (on_complete_) std::exchange(on_complete_, nullptr)();
    return S_OK;
  }

 private:
  std::function<void()> on_complete_;
};

// Records each put by name in `puts` and answers a get with the value put, or TRUE for a setting
// never put. Probe::settings copies `puts`, so the test sees only what the host set.
class Settings final : public ComObject<ICoreWebView2Settings> {
 public:
  std::map<std::wstring, BOOL> puts;
// `L## #name` turns the setting's name into a wide literal key; for example,
// SETTING(IsScriptEnabled) reads and writes puts[L"IsScriptEnabled"].
#define SETTING(name)                                          \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override { \
    *value = puts.count(L## #name) ? puts[L## #name] : TRUE;   \
    return S_OK;                                               \
  }                                                            \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {  \
    puts[L## #name] = value;                                   \
    return S_OK;                                               \
  }
  SETTING(IsScriptEnabled)
  SETTING(IsWebMessageEnabled)
  SETTING(AreDefaultScriptDialogsEnabled)
  SETTING(IsStatusBarEnabled)
  SETTING(AreDevToolsEnabled)
  SETTING(AreDefaultContextMenusEnabled)
  SETTING(AreHostObjectsAllowed)
  SETTING(IsZoomControlEnabled)
  SETTING(IsBuiltInErrorPageEnabled)
#undef SETTING
};

// `cancel` is public so the code that raised the event can read afterwards whether the host's
// handler cancelled. The id is 0 for the page navigation raised from the environment variable, and
// a fresh number for start_navigation.
class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::wstring uri, UINT64 id = 0) : uri_(std::move(uri)), id_(id) {}
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  NOT_USED(get_IsUserInitiated, BOOL*)
  NOT_USED(get_IsRedirected, BOOL*)
  NOT_USED(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = id_;
    return S_OK;
  }

 private:
  std::wstring uri_;
  UINT64 id_;
};

class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  // The kind is kept as a plain int and cast back when the host asks, so any value the test passes
  // reaches the host as it is.
  explicit ProcessFailedArgs(int kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind_);
    return S_OK;
  }

 private:
  int kind_;
};

// How one navigation ended. The HTTP status comes through the newer
// interface, which an older runtime does not answer for.
struct Outcome {
  // The defaults describe a successful navigation. `navigation` is the id the host reads from
  // get_NavigationId to match this completion with its start.
  bool success = true;
  int web_error_status = 0;
  int http_status = 0;
  UINT64 navigation = 0;
};

// Implements the newer arguments interface but answers a query for it only when `newer` is set. A
// host asking for version 2 then fails as it would on an older runtime, while get_HttpStatusCode
// stays available to a host that holds the newer pointer.
class CompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs2> {
 public:
  // `newer` is fixed when the arguments are made, from state().newer_interfaces at that moment.
  CompletedArgs(Outcome outcome, bool newer) : outcome_(outcome), newer_(newer) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    // The base interface is matched here before anything else, so it is handed out whatever
    // `newer_` says.
    if (object != nullptr && IsEqualIID(id, ICoreWebView2NavigationCompletedEventArgs::kIid)) {
      *object = static_cast<ICoreWebView2NavigationCompletedEventArgs*>(this);
      AddRef();
      return S_OK;
    }
    // A query for the newer interface is refused while `newer_` is false; every other id goes on
    // to ComObject.
    if (object != nullptr && IsEqualIID(id, ICoreWebView2NavigationCompletedEventArgs2::kIid) &&
        !newer_) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(id, object);
  }
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
    *success = outcome_.success ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
    *status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(outcome_.web_error_status);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = outcome_.navigation;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) override {
    *status = outcome_.http_status;
    return S_OK;
  }

 private:
  Outcome outcome_;
  bool newer_;
};

// Each document this double announces is a normal page: get_IsErrorPage always gives FALSE, even
// for a navigation that failed with an HTTP status.
class ContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override {
    *error_page = FALSE;
    return S_OK;
  }
  NOT_USED(get_NavigationId, UINT64*)
};

// `handled` is public so press_key can read back what the host's handler set.
class KeyArgs final : public ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  KeyArgs(UINT key, int kind) : key_(key), kind_(kind) {}
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    *kind = static_cast<COREWEBVIEW2_KEY_EVENT_KIND>(kind_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
    *key = key_;
    return S_OK;
  }
  NOT_USED(get_KeyEventLParam, INT*)
  NOT_USED(get_PhysicalKeyStatus, COREWEBVIEW2_PHYSICAL_KEY_STATUS*)
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }

 private:
  UINT key_;
  int kind_;
};

// `handled` and `window_given` are read back by request_new_window: the request counts as handled
// without a window only when the host set Handled and gave no new web view.
class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
  BOOL handled = FALSE;
  bool window_given = false;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    window_given = window != nullptr;
    return S_OK;
  }
  NOT_USED(get_NewWindow, ICoreWebView2**)
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  NOT_USED(get_IsUserInitiated, BOOL*)
  NOT_USED(GetDeferral, ICoreWebView2Deferral**)
  NOT_USED(get_WindowFeatures, ICoreWebView2WindowFeatures**)

 private:
  std::wstring uri_;
};

// `as_string` decides how the message looks. When it is set, the JSON form wraps the text in
// double quotes and TryGetWebMessageAsString gives the bare text; for example, text hi gives JSON
// "hi" in quotes. When it is not set, the text is handed out as JSON as it stands, and the string
// getter fails with E_INVALIDARG and a null result.
class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring text, bool as_string)
      : source_(std::move(source)), text_(std::move(text)), as_string_(as_string) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return hand_out(source_, uri); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    return hand_out(as_string_ ? L"\"" + text_ + L"\"" : text_, json);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    if (!as_string_) {
      *text = nullptr;
      return E_INVALIDARG;
    }
    return hand_out(text_, text);
  }

 private:
  std::wstring source_, text_;
  bool as_string_;
};

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// Walks its own copy of the headers by index. `at_` never passes the list's size, so MoveNext at
// the end stays there and keeps reporting no next header.
class HeaderIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    // Past the end it fails without writing either output.
    if (at_ >= headers_.size()) return E_INVALIDARG;
    hand_out(headers_[at_].first, name);
    return hand_out(headers_[at_].second, value);
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < headers_.size();
    return S_OK;
  }
  // `has_next` tells whether a header is current after the move. With 2 headers, the first
  // MoveNext sets at_ to 1 and gives TRUE; the second sets it to 2 and gives FALSE.
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has_next) override {
    if (at_ < headers_.size()) ++at_;
    *has_next = at_ < headers_.size();
    return S_OK;
  }

 private:
  HeaderList headers_;
  std::size_t at_ = 0;
};

// Only iteration is carried out. Each GetIterator makes a fresh iterator that starts at the first
// header and walks its own copy of the list.
class RequestHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}
  NOT_USED(GetHeader, LPCWSTR, LPWSTR*)
  NOT_USED(GetHeaders, LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**)
  NOT_USED(Contains, LPCWSTR, BOOL*)
  NOT_USED(SetHeader, LPCWSTR, LPCWSTR)
  NOT_USED(RemoveHeader, LPCWSTR)
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** out) override {
    *out = new HeaderIterator(headers_);
    return S_OK;
  }

 private:
  HeaderList headers_;
};

// A request body of any size made as it is read, as the engine streams an
// upload: counts what the host took, keeps none of it.
class MadeUpBody final : public IStream {
 public:
  // `left_` counts the bytes still to hand out. The answer is shared with Probe, so the test sees
  // the count even after the host has released the request and this stream.
  MadeUpBody(std::uint64_t size, std::shared_ptr<ResourceAnswer> answer)
      : left_(size), answer_(std::move(answer)) {}
  // Reference counting and QueryInterface are written out here, outside ComObject. The same
  // pointer answers IUnknown, ISequentialStream and IStream; any other id gets E_NOINTERFACE and a
  // null result.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_ISequentialStream) &&
        !IsEqualIID(id, IID_IStream))
      return E_NOINTERFACE;
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The last Release deletes the object. The destructor is private so that only Release can end
  // it.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Fills the buffer with 'b' bytes up to what is left, and adds the count to the shared answer.
  // For example, a body of 10000 read into a 4096-byte buffer gives 4096, 4096 and 1808 (the last
  // with S_FALSE, since it is short), then 0 with S_FALSE. body_bytes_read ends at 10000.
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    // min keeps the count within both the caller's buffer and what is left, so the cast to ULONG
    // cannot overflow even for a size above 4 GiB.
    const ULONG count = static_cast<ULONG>(std::min<std::uint64_t>(size, left_));
    std::memset(buffer, 'b', count);
    left_ -= count;
    answer_->body_bytes_read += count;
    if (read != nullptr) *read = count;
    return count < size ? S_FALSE : S_OK;
  }
  NOT_USED(Write, const void*, ULONG, ULONG*)
  NOT_USED(Seek, LARGE_INTEGER, DWORD, ULARGE_INTEGER*)
  NOT_USED(SetSize, ULARGE_INTEGER)
  NOT_USED(CopyTo, IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*)
  NOT_USED(Commit, DWORD)
  NOT_USED(Revert)
  NOT_USED(LockRegion, ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
  NOT_USED(UnlockRegion, ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
  NOT_USED(Stat, STATSTG*, DWORD)
  NOT_USED(Clone, IStream**)

 private:
  virtual ~MadeUpBody() = default;
  std::uint64_t left_;
  std::shared_ptr<ResourceAnswer> answer_;
  // Starts at 1 for the creator's reference, which ComPtr::adopt takes over in
  // request_resource_with_body_of.
  std::atomic<ULONG> references_{1};
};

// Made in one of two ways. From a text body, the body is copied into a memory stream, or there is
// no stream when the body is empty, so get_Content gives null. With a given stream, the request is
// always a POST with no headers.
class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  Request(std::wstring uri, std::wstring method, HeaderList headers, const std::string& body)
      : uri_(std::move(uri)), method_(std::move(method)), headers_(std::move(headers)) {
    if (!body.empty()) {
      // SHCreateMemStream copies the bytes into a new stream. adopt takes over the stream's one
      // reference, so the request owns it.
      content_ = ComPtr<IStream>::adopt(SHCreateMemStream(
          reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
    }
  }
  Request(std::wstring uri, ComPtr<IStream> content)
      : uri_(std::move(uri)), method_(L"POST"), content_(std::move(content)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  NOT_USED(put_Uri, LPCWSTR)
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    return hand_out(method_, method);
  }
  NOT_USED(put_Method, LPCWSTR)
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = content_.get();
    // Every call hands out the same stream with a reference added, so all readers share one read
    // position; a request without a body gives null and S_OK.
    if (*content != nullptr) (*content)->AddRef();
    return S_OK;
  }
  NOT_USED(put_Content, IStream*)
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = new RequestHeaders(headers_);
    return S_OK;
  }

 private:
  std::wstring uri_, method_;
  HeaderList headers_;
  ComPtr<IStream> content_;
};

// Made by Environment::CreateWebResourceResponse. It reads the whole content stream when it is
// made, so changes to the stream afterwards are not seen. Its fields are public for
// ResourceArgs::put_Response.
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int code, std::wstring phrase, std::wstring header_block)
      : body(read_all(content)),
        status(code),
        reason(std::move(phrase)),
        headers(std::move(header_block)) {}
  std::string body;
  int status;
  std::wstring reason, headers;
  NOT_USED(get_Content, IStream**)
  NOT_USED(put_Content, IStream*)
  NOT_USED(get_Headers, ICoreWebView2HttpResponseHeaders**)
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* value) override {
    *value = status;
    return S_OK;
  }
  NOT_USED(put_StatusCode, int)
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* value) override {
    return hand_out(reason, value);
  }
  NOT_USED(put_ReasonPhrase, LPCWSTR)
};

class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ResourceArgs(ComPtr<ICoreWebView2WebResourceRequest> request,
               std::shared_ptr<ResourceAnswer> answer)
      : request_(std::move(request)), answer_(std::move(answer)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    (*request)->AddRef();
    return S_OK;
  }
  NOT_USED(get_Response, ICoreWebView2WebResourceResponse**)
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // Expects a response made by Environment::CreateWebResourceResponse and copies its fields into
    // the shared answer; a later put replaces them.
    auto* ours = static_cast<Response*>(response);
    answer_->has_response = true;
    answer_->status = ours->status;
    answer_->reason = ours->reason;
    answer_->headers = ours->headers;
    answer_->body = ours->body;
    return S_OK;
  }
  // Marks the answer as deferred, so request_resource leaves `completed` false. It becomes true
  // only when the host calls Complete on the deferral, which may be long after the event has
  // returned. The lambda holds the shared answer, so the answer outlives these arguments.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    answer_->deferred = true;
    *deferral = new Deferral([answer = answer_] { answer->completed = true; });
    return S_OK;
  }
  NOT_USED(get_ResourceContext, COREWEBVIEW2_WEB_RESOURCE_CONTEXT*)

 private:
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  std::shared_ptr<ResourceAnswer> answer_;
};

// The engine's own drop target: what it takes goes to the page.
struct EngineDropInterface : IDropTarget {
  // Gives IDropTarget a kIid, as every other interface passed to ComObject here has.
  static constexpr GUID kIid = make_iid("00000122-0000-0000-c000-000000000046");
};
// Accepts every drag as a copy and does nothing with the data; tests only check whether it is
// registered on a window, through engine_target_on.
class EngineDropTarget final : public ComObject<EngineDropInterface> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
};

// Everything the host did to the engine, and the handlers it gave.
struct EngineState {
  // What the next environment creation reports; Probe::reset sets it.
  HRESULT environment_result = S_OK;
  // Once set, it stays set until reset, so each later controller creation also destroys its window
  // first.
  bool close_window_during_start = false;
  StartRecord start;
  HWND parent = nullptr;
  RECT bounds{};
  bool visible = false;
  bool closed = false;
  ComPtr<Settings> settings;
  std::vector<std::wstring> scripts;
  std::vector<std::pair<std::wstring, int>> filters;
  std::vector<std::pair<std::wstring, std::uint32_t>> kinds_filters;
  bool newer_interfaces = true;
  // Starts at -1, which is not FALSE, so both get_AllowExternalDrop and create_late_child_window
  // treat a value never set as allowed.
  int allow_external_drop = -1;
  // Windows on which RegisterDragDrop accepted the engine's own target.
  std::vector<HWND> engine_targets;
  std::vector<std::wstring> navigations;
  std::vector<std::wstring> executed;
  std::vector<std::wstring> pages;
  int reloads = 0;
  int documents = 0;
  // A counter for navigation ids. Host navigations, reloads and page navigations each take the
  // next number, and complete_navigation completes whichever came last.
  UINT64 last_navigation = 0;
  // Used once: the next load_from_network takes it and leaves it empty.
  std::optional<Outcome> next_failure;
  bool hold_next = false;  // the next navigation brings nothing until answered
  // True while a held navigation waits for answer_held_navigation.
  bool held = false;
  // One handler per event. keep replaces any earlier handler, and remove_ is not carried out, so
  // the last handler added stays until reset.
  ComPtr<ICoreWebView2ProcessFailedEventHandler> on_process_failed;
  ComPtr<ICoreWebView2ContentLoadingEventHandler> on_content_loading;
  ComPtr<ICoreWebView2AcceleratorKeyPressedEventHandler> on_key;
  ComPtr<ICoreWebView2NavigationCompletedEventHandler> on_completed;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> on_navigation;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message;
  ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> on_close;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource;
  // Indexed by request number, in the order requests were raised.
  std::vector<std::shared_ptr<ResourceAnswer>> answers;
};

// One state for the whole process. Every controller and view reads and writes it, so only the
// latest view's handlers and records are kept.
EngineState& state() {
  static EngineState engine;
  return engine;
}

// A navigation that goes ahead brings a new document: the engine says so
// once the call that started it has returned.
void announce_document() {
  // The document is counted even when no handler is registered.
  ++state().documents;
  auto args = ComPtr<ContentLoadingArgs>::adopt(new ContentLoadingArgs());
  if (state().on_content_loading) state().on_content_loading->Invoke(nullptr, args.get());
}
// The arguments take newer_interfaces as it stands when the completion is raised.
void complete(Outcome outcome) {
  auto args = ComPtr<CompletedArgs>::adopt(new CompletedArgs(outcome, state().newer_interfaces));
  if (state().on_completed) state().on_completed->Invoke(nullptr, args.get());
}
// Used for text documents and for page navigations that went ahead: the document is announced
// later, and no completion follows unless the test calls complete_navigation.
void load_document() {
  later([] { announce_document(); });
}
// A navigation to the network: it fails, by itself, when a test asked for
// that (an answer with an HTTP status still brings its document), else its
// document comes and the test completes it.
void load_from_network() {
  // The id is taken even for a held navigation, so complete_navigation after
  // answer_held_navigation reports that same id.
  const UINT64 id = ++state().last_navigation;
  // Reads and clears the hold in one step, so only one navigation is held. A held navigation
  // returns before next_failure is taken, which leaves any planned failure for the navigation
  // after it.
  if (std::exchange(state().hold_next, false)) {
    state().held = true;
    return;
  }
  // The failure is taken now, when the call is made, so each fail_next_navigation affects exactly
  // one navigation. For example, fail_next_navigation(w, 404) followed by Navigate runs later: it
  // sets the id, announces a document (since 404 > 0), then completes with success false, web
  // error w and HTTP 404. With HTTP 0 it completes with no document.
  later([id, failure = std::exchange(state().next_failure, std::nullopt)]() mutable {
    if (!failure) return announce_document();
    failure->navigation = id;
    if (failure->http_status > 0) announce_document();
    complete(*failure);
  });
}

// Stores the handler with a reference added, replacing any earlier one. Every token gets the value
// 1, so tokens do not tell registrations apart.
template <typename Interface>
HRESULT keep(ComPtr<Interface>& slot, Interface* handler, EventRegistrationToken* token) {
  slot = ComPtr<Interface>::share(handler);
  if (token != nullptr) token->value = 1;
  return S_OK;
}

class WebView final : public ComObject<ICoreWebView2_22> {
 public:
  // ICoreWebView2 is always answered. ICoreWebView2_22 is refused while newer_interfaces is false;
  // that flag is read at query time, so the test's setting after reset affects each later query.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object != nullptr && IsEqualIID(id, ICoreWebView2::kIid)) {
      *object = static_cast<ICoreWebView2*>(this);
      AddRef();
      return S_OK;
    }
    if (object != nullptr && IsEqualIID(id, ICoreWebView2_22::kIid) && !state().newer_interfaces) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(id, object);
  }
  // Each filter is recorded in both lists, so filters() holds every filter whichever method added
  // it, while kinds_filters holds only those added with kinds.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    state().filters.emplace_back(uri, static_cast<int>(context));
    state().kinds_filters.emplace_back(uri, static_cast<std::uint32_t>(kinds));
    return S_OK;
  }
  NOT_USED(RemoveWebResourceRequestedFilterWithRequestSourceKinds, LPCWSTR,
           COREWEBVIEW2_WEB_RESOURCE_CONTEXT, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS)
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    // Made on first use and kept in the shared state, so Probe sees the puts, and every view gets
    // this same object until reset.
    if (!state().settings) state().settings = ComPtr<Settings>::adopt(new Settings());
    *settings = state().settings.get();
    (*settings)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    // Gives the last address passed to Navigate, or about:blank before any. NavigateToString,
    // Reload and page-started navigations leave it unchanged.
    return hand_out(state().navigations.empty() ? L"about:blank" : state().navigations.back(), uri);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    state().navigations.emplace_back(uri);
    journal(L"navigations.txt", std::wstring(uri) + L"\n", true);
    // Loads after recording, so a hold or failure the test planned applies to this navigation.
    load_from_network();
    // Only on the first Navigate since reset, the page's own navigation request is raised later.
    // Its work is queued after the document's announcement, so it runs once that document is
    // loading, or with no document at all if the navigation was held or failed without an HTTP
    // status.
    if (const std::wstring asked = page_navigation();
        !asked.empty() && state().navigations.size() == 1) {
      later([asked] {
        auto args = ComPtr<NavigationArgs>::adopt(new NavigationArgs(asked));
        if (state().on_navigation) state().on_navigation->Invoke(nullptr, args.get());
        // Journals whether the host's handler set Cancel. The page navigation neither records a
        // navigation nor loads a document, whatever the outcome.
        journal(L"page-navigations.txt",
                asked + (args->cancel != FALSE ? L" cancelled\n" : L" allowed\n"), true);
      });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    // A text document takes no navigation id and uses no planned failure or hold; it only brings a
    // document, with no completion.
    state().pages.emplace_back(html);
    load_document();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return keep(state().on_navigation, h, token);
  }
  NOT_USED(remove_NavigationStarting, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* token) override {
    return keep(state().on_content_loading, h, token);
  }
  NOT_USED(remove_ContentLoading, EventRegistrationToken)
  NOT_USED(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_SourceChanged, EventRegistrationToken)
  NOT_USED(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_HistoryChanged, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* token) override {
    return keep(state().on_completed, h, token);
  }
  NOT_USED(remove_NavigationCompleted, EventRegistrationToken)
  NOT_USED(add_FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_FrameNavigationStarting, EventRegistrationToken)
  NOT_USED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_FrameNavigationCompleted, EventRegistrationToken)
  NOT_USED(add_ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_ScriptDialogOpening, EventRegistrationToken)
  NOT_USED(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_PermissionRequested, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* token) override {
    return keep(state().on_process_failed, h, token);
  }
  NOT_USED(remove_ProcessFailed, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    state().scripts.emplace_back(script);
    // The file number is the script's 1-based position, and CREATE_ALWAYS replaces any older file
    // of that name from an earlier run.
    journal(L"script-" + std::to_wstring(state().scripts.size()) + L".js", script, false);
    auto kept =
        ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
    // The id handed to the completion is script-<n>, with n the 1-based position; for example, the
    // third script added gets script-3.
    const std::wstring id = L"script-" + std::to_wstring(state().scripts.size());
    later([kept, id] { kept->Invoke(S_OK, id.c_str()); });
    return S_OK;
  }
  NOT_USED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    // Recorded at once. The completion comes later with S_OK and the JSON result null; a null
    // handler is allowed and is simply skipped.
    state().executed.emplace_back(script);
    auto kept = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
    later([kept] {
      if (kept) kept->Invoke(S_OK, L"null");
    });
    return S_OK;
  }
  NOT_USED(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
           ICoreWebView2CapturePreviewCompletedHandler*)
  HRESULT STDMETHODCALLTYPE Reload() override {
    // Counted, then loaded like a Navigate: it takes a new id and uses any planned hold or
    // failure, but it records no navigation and never raises the page navigation.
    ++state().reloads;
    load_from_network();
    return S_OK;
  }
  NOT_USED(PostWebMessageAsJson, LPCWSTR)
  NOT_USED(PostWebMessageAsString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return keep(state().on_message, h, token);
  }
  NOT_USED(remove_WebMessageReceived, EventRegistrationToken)
  NOT_USED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR,
           ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
  NOT_USED(get_BrowserProcessId, UINT32*)
  NOT_USED(get_CanGoBack, BOOL*)
  NOT_USED(get_CanGoForward, BOOL*)
  NOT_USED(GoBack)
  NOT_USED(GoForward)
  NOT_USED(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
  NOT_USED(Stop)
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return keep(state().on_new_window, h, token);
  }
  NOT_USED(remove_NewWindowRequested, EventRegistrationToken)
  NOT_USED(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_DocumentTitleChanged, EventRegistrationToken)
  NOT_USED(get_DocumentTitle, LPWSTR*)
  NOT_USED(AddHostObjectToScript, LPCWSTR, VARIANT*)
  NOT_USED(RemoveHostObjectFromScript, LPCWSTR)
  NOT_USED(OpenDevToolsWindow)
  NOT_USED(add_ContainsFullScreenElementChanged,
           ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
  NOT_USED(get_ContainsFullScreenElement, BOOL*)
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
    return keep(state().on_resource, h, token);
  }
  NOT_USED(remove_WebResourceRequested, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    // The older method records only the address and context, in `filters`; the context is kept as
    // an int.
    state().filters.emplace_back(uri, static_cast<int>(context));
    return S_OK;
  }
  NOT_USED(RemoveWebResourceRequestedFilter, LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* h, EventRegistrationToken* token) override {
    return keep(state().on_close, h, token);
  }
  NOT_USED(remove_WindowCloseRequested, EventRegistrationToken)
};

class Controller final : public ComObject<ICoreWebView2Controller4> {
 public:
  // Each controller makes its own view, but all of them keep their data in the shared state.
  Controller() : view_(ComPtr<WebView>::adopt(new WebView())) {}
  // Same pattern as WebView: the base interface is always answered, and ICoreWebView2Controller4
  // is refused while newer_interfaces is false.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object != nullptr && IsEqualIID(id, ICoreWebView2Controller::kIid)) {
      *object = static_cast<ICoreWebView2Controller*>(this);
      AddRef();
      return S_OK;
    }
    if (object != nullptr && IsEqualIID(id, ICoreWebView2Controller4::kIid) &&
        !state().newer_interfaces) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(id, object);
  }
  // Reads TRUE while never set, since -1 is not FALSE.
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) override {
    *value = state().allow_external_drop != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    state().allow_external_drop = value;
    return S_OK;
  }
  NOT_USED(get_IsVisible, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    state().visible = visible != FALSE;
    return S_OK;
  }
  NOT_USED(get_Bounds, RECT*)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    state().bounds = bounds;
    return S_OK;
  }
  NOT_USED(get_ZoomFactor, double*)
  NOT_USED(put_ZoomFactor, double)
  NOT_USED(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_ZoomFactorChanged, EventRegistrationToken)
  NOT_USED(SetBoundsAndZoomFactor, RECT, double)
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
  NOT_USED(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_MoveFocusRequested, EventRegistrationToken)
  NOT_USED(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_GotFocus, EventRegistrationToken)
  NOT_USED(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
  NOT_USED(remove_LostFocus, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* h, EventRegistrationToken* token) override {
    return keep(state().on_key, h, token);
  }
  NOT_USED(remove_AcceleratorKeyPressed, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
    *parent = state().parent;
    return S_OK;
  }
  NOT_USED(put_ParentWindow, HWND)
  NOT_USED(NotifyParentWindowPositionChanged)
  HRESULT STDMETHODCALLTYPE Close() override {
    // The flag lives in the shared state, so it stays set until reset, even for a controller
    // created afterwards.
    state().closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    // After Close, the view is no longer handed out and the host gets E_UNEXPECTED.
    if (state().closed) return E_UNEXPECTED;
    *view = view_.get();
    (*view)->AddRef();
    return S_OK;
  }

 private:
  ComPtr<WebView> view_;
};

class Environment final : public ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    // The parent is recorded at once, while the controller itself comes later.
    state().parent = parent;
    auto kept = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
    // The flag is read now, so a test must set it before the host asks for a controller.
    const bool close_first = state().close_window_during_start;
    later([kept, parent, close_first] {
      // GA_ROOT climbs to the top-level window, so the whole window is destroyed before the
      // handler runs. The handler still gets S_OK and a controller, though `parent` may no longer
      // be a window.
      if (close_first) DestroyWindow(GetAncestor(parent, GA_ROOT));
      auto controller = ComPtr<Controller>::adopt(new Controller());
      kept->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  // A null reason or null headers become empty strings. The body stream is read whole right here,
  // in Response's constructor.
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    *response = new Response(content, status, reason != nullptr ? reason : L"",
                             headers != nullptr ? headers : L"");
    return S_OK;
  }
  NOT_USED(get_BrowserVersionString, LPWSTR*)
  NOT_USED(add_NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler*,
           EventRegistrationToken*)
  NOT_USED(remove_NewBrowserVersionAvailable, EventRegistrationToken)
};

// Reads every option the host's object answers, as the loader would.
void record_options(ICoreWebView2EnvironmentOptions* options, StartRecord& record) {
  // options_given records whether the host passed an options object; when it did not, every option
  // stays at its default.
  record.options_given = options != nullptr;
  if (options == nullptr) return;
  LPWSTR text = nullptr;
  // Each string is kept only when its getter succeeds, and take frees it.
  if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text))) record.arguments = take(text);
  if (SUCCEEDED(options->get_Language(&text))) record.language = take(text);
  if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&text)))
    record.target_version = take(text);
  // Written straight into the record with its result unchecked, so the -1 default shows only while
  // the getter leaves it untouched.
  options->get_AllowSingleSignOnUsingOSPrimaryAccount(&record.single_sign_on);
  // share adds a reference for the queries below, so `all` can release on scope exit without
  // taking the host's own reference.
  auto all = ComPtr<ICoreWebView2EnvironmentOptions>::share(options);
  BOOL flag = FALSE;
  // Each newer options version is queried on its own. A field stays -1 when the object does not
  // answer that interface or the getter fails; `flag` is reused from one query to the next.
  if (auto o = all.query<ICoreWebView2EnvironmentOptions2>();
      o && SUCCEEDED(o->get_ExclusiveUserDataFolderAccess(&flag)))
    record.exclusive_folder = flag;
  if (auto o = all.query<ICoreWebView2EnvironmentOptions3>();
      o && SUCCEEDED(o->get_IsCustomCrashReportingEnabled(&flag)))
    record.custom_crash_reporting = flag;
  if (auto o = all.query<ICoreWebView2EnvironmentOptions4>()) {
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    // Only the count is recorded, then the returned array is freed.
    if (SUCCEEDED(o->GetCustomSchemeRegistrations(&count, &list))) {
      record.scheme_registrations = static_cast<int>(count);
      CoTaskMemFree(list);
    }
  }
  if (auto o = all.query<ICoreWebView2EnvironmentOptions5>();
      o && SUCCEEDED(o->get_EnableTrackingPrevention(&flag)))
    record.tracking_prevention = flag;
  if (auto o = all.query<ICoreWebView2EnvironmentOptions6>();
      o && SUCCEEDED(o->get_AreBrowserExtensionsEnabled(&flag)))
    record.extensions = flag;
  if (auto o = all.query<ICoreWebView2EnvironmentOptions7>()) {
    COREWEBVIEW2_CHANNEL_SEARCH_KIND kind{};
    COREWEBVIEW2_RELEASE_CHANNELS channels{};
    // The channel values are stored as the enum's integer values, each kept only when its own
    // getter succeeds.
    if (SUCCEEDED(o->get_ChannelSearchKind(&kind))) record.channel_search_kind = kind;
    if (SUCCEEDED(o->get_ReleaseChannels(&channels))) record.release_channels = channels;
  }
  if (auto o = all.query<ICoreWebView2EnvironmentOptions8>()) {
    COREWEBVIEW2_SCROLLBAR_STYLE style{};
    if (SUCCEEDED(o->get_ScrollBarStyle(&style))) record.scroll_bar_style = style;
  }
}

// The test's side of the engine. Its queries copy out of the shared state, and its event methods
// raise the host's handlers right away, on the calling thread, then read back what the handler
// left.
class Probe final : public zentario::testing::FakeEngine {
 public:
  void reset(HRESULT environment_result) override {
    // Replaces the whole state, which drops stored handlers, answers, flags and records, then sets
    // the next environment result.
    state() = EngineState{};
    state().environment_result = environment_result;
    // Any thread timer already set then fires, finds the queue empty and kills itself.
    later_queue().clear();  // what the engine still owed the last host's view
  }
  void close_window_during_start() override { state().close_window_during_start = true; }
  StartRecord start() const override { return state().start; }
  HWND controller_parent() const override { return state().parent; }
  RECT bounds() const override { return state().bounds; }
  bool visible() const override { return state().visible; }
  bool closed() const override { return state().closed; }
  std::map<std::wstring, BOOL> settings() const override {
    // Gives an empty map when the host never asked for settings.
    return state().settings ? state().settings->puts : std::map<std::wstring, BOOL>{};
  }
  std::vector<std::wstring> scripts() const override { return state().scripts; }
  std::vector<std::pair<std::wstring, int>> filters() const override { return state().filters; }
  std::vector<std::pair<std::wstring, std::uint32_t>> filters_with_source_kinds() const override {
    return state().kinds_filters;
  }
  void offer_newer_interfaces(bool offered) override { state().newer_interfaces = offered; }
  int allow_external_drop() const override { return state().allow_external_drop; }
  // Makes a STATIC child window covering the parent's client area. The engine target is registered
  // unless allow_external_drop is FALSE, and never set (-1) counts as allowed. RegisterDragDrop
  // needs OLE initialised on this thread; if it fails, the window is still returned but not
  // recorded.
  HWND create_late_child_window() override {
    RECT area{};
    GetClientRect(state().parent, &area);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                                 area.bottom, state().parent, nullptr, nullptr, nullptr);
    if (child != nullptr && state().allow_external_drop != FALSE) {
      auto target = ComPtr<EngineDropTarget>::adopt(new EngineDropTarget());
      if (SUCCEEDED(RegisterDragDrop(child, target.get()))) state().engine_targets.push_back(child);
    }
    return child;
  }
  // True only for a recorded window that still exists, so a window destroyed after registration
  // reports false.
  bool engine_target_on(HWND window) const override {
    for (HWND registered : state().engine_targets) {
      if (registered == window && IsWindow(window)) return true;
    }
    return false;
  }
  std::vector<std::wstring> navigations() const override { return state().navigations; }
  std::vector<std::wstring> executed_scripts() const override { return state().executed; }
  std::vector<std::wstring> pages() const override { return state().pages; }
  int reloads() const override { return state().reloads; }
  int documents() const override { return state().documents; }
  // Only the queue is checked: a thread timer may still be pending, but it has nothing left to
  // run.
  bool idle() const override { return later_queue().empty(); }

  // Raised at once, with a new id. It records no navigation and uses no planned failure or hold.
  bool start_navigation(const std::wstring& uri) override {
    const UINT64 id = ++state().last_navigation;
    auto args = ComPtr<NavigationArgs>::adopt(new NavigationArgs(uri, id));
    if (state().on_navigation) state().on_navigation->Invoke(nullptr, args.get());
    // If the host allows it, a document comes later and complete_navigation then completes this id
    // as the latest. If the host cancels, a failed completion comes later with OPERATION_CANCELED
    // and no document.
    if (args->cancel == FALSE) {
      load_document();
    } else {
      // As the engine reports a navigation the host cancelled.
      later([id] { complete({false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0, id}); });
    }
    return args->cancel != FALSE;
  }
  bool request_new_window(const std::wstring& uri) override {
    auto args = ComPtr<NewWindowArgs>::adopt(new NewWindowArgs(uri));
    if (state().on_new_window) state().on_new_window->Invoke(nullptr, args.get());
    // True only when Handled was set and no window was given; for example, Handled TRUE together
    // with a new web view gives false.
    return args->handled != FALSE && !args->window_given;
  }
  void post_message(const std::wstring& source, const std::wstring& text, bool as_string) override {
    auto args = ComPtr<MessageArgs>::adopt(new MessageArgs(source, text, as_string));
    if (state().on_message) state().on_message->Invoke(nullptr, args.get());
  }
  void request_close() override {
    // The host's handler receives null arguments.
    if (state().on_close) state().on_close->Invoke(nullptr, nullptr);
  }
  bool press_key(UINT key, int kind) override {
    auto args = ComPtr<KeyArgs>::adopt(new KeyArgs(key, kind));
    if (state().on_key) state().on_key->Invoke(nullptr, args.get());
    return args->handled != FALSE;
  }
  void fail_process(int kind) override {
    auto args = ComPtr<ProcessFailedArgs>::adopt(new ProcessFailedArgs(kind));
    if (state().on_process_failed) state().on_process_failed->Invoke(nullptr, args.get());
  }
  void complete_navigation(bool success) override {
    // Completes the latest navigation id at once: success reports HTTP 200, failure reports HTTP 0
    // and web error 0. It announces no document and can be called any number of times.
    complete({success, 0, success ? 200 : 0, state().last_navigation});
  }
  void fail_next_navigation(int web_error_status, int http_status) override {
    // The id stays 0 here; load_from_network fills it in when the failure is used.
    state().next_failure = Outcome{false, web_error_status, http_status, 0};
  }
  void hold_next_navigation() override { state().hold_next = true; }
  void answer_held_navigation() override {
    // Announces the held document at once, not through later(), and only if a navigation is held;
    // a second call does nothing, and no completion follows.
    if (std::exchange(state().held, false)) announce_document();
  }
  int request_resource(const std::wstring& uri, const std::wstring& method,
                       const HeaderList& headers, const std::string& body) override {
    // The answer is made before the event and shared with the arguments, so what the handler does,
    // and any later deferral Complete, lands in it.
    auto answer = std::make_shared<ResourceAnswer>();
    state().answers.push_back(answer);
    auto request =
        ComPtr<ICoreWebView2WebResourceRequest>::adopt(new Request(uri, method, headers, body));
    auto args = ComPtr<ResourceArgs>::adopt(new ResourceArgs(request, answer));
    if (state().on_resource) state().on_resource->Invoke(nullptr, args.get());
    // Without a deferral, the request counts as completed once the handler returns. With one,
    // completion is left to the deferral's Complete, which may already have run inside the
    // handler.
    if (!answer->deferred) answer->completed = true;  // answered (or not) synchronously
    // The request number is the answer's 0-based index; for example, the first request after reset
    // is 0.
    return static_cast<int>(state().answers.size()) - 1;
  }
  int request_resource_with_body_of(const std::wstring& uri, std::uint64_t size) override {
    auto answer = std::make_shared<ResourceAnswer>();
    state().answers.push_back(answer);
    auto body = ComPtr<IStream>::adopt(new MadeUpBody(size, answer));
    auto request = ComPtr<ICoreWebView2WebResourceRequest>::adopt(new Request(uri, body));
    auto args = ComPtr<ResourceArgs>::adopt(new ResourceArgs(request, answer));
    if (state().on_resource) state().on_resource->Invoke(nullptr, args.get());
    // As in request_resource: a request not deferred counts as completed once the handler returns.
    if (!answer->deferred) answer->completed = true;
    return static_cast<int>(state().answers.size()) - 1;
  }
  ResourceAnswer resource_answer(int request) const override {
    // Returns a copy taken now, so later reads and completions do not show in it; a number never
    // handed out makes `at` throw std::out_of_range.
    return *state().answers.at(static_cast<std::size_t>(request));
  }
};

}  // namespace

extern "C" {

// The one Probe lives as long as the DLL does; the test finds this export by the name in
// kFakeEngineExport.
__declspec(dllexport) zentario::testing::FakeEngine* zentario_fake_engine() {
  static Probe probe;
  return &probe;
}

__declspec(dllexport) HRESULT WINAPI
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  // Gives the same fixed version string whatever folder is passed, and always succeeds when the
  // pointer is not null.
  return hand_out(L"145.0.3800.47", version);
}

__declspec(dllexport) HRESULT WINAPI CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  StartRecord& record = state().start;
  record.called = true;
  // A null or empty folder string counts as not given.
  record.browser_folder_given = browser_folder != nullptr && *browser_folder != L'\0';
  record.user_data_folder = user_data_folder != nullptr ? user_data_folder : L"";
  record_options(options, record);
  auto kept = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
  // The result is read now. A reset before the timer fires clears the queue, so the completion is
  // dropped and the handler never runs.
  const HRESULT result = state().environment_result;
  later([kept, result] {
    if (FAILED(result)) {
      // On a planned failure, the handler receives that result and a null environment.
      kept->Invoke(result, nullptr);
      return;
    }
    auto environment = ComPtr<Environment>::adopt(new Environment());
    kept->Invoke(S_OK, environment.get());
  });
  // The call itself always succeeds; a planned failure reaches the host only through its
  // completion handler.
  return S_OK;
}

}  // extern "C"
