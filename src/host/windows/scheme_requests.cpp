#include "host/windows/scheme_requests.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/log.h"
#include "base/windows/com_ptr.h"
#include "base/windows/system_error.h"
#include "host/scheme_answer.h"
#include "host/windows/engine_text.h"
#include "host/windows/web_view.h"

namespace zentario::host::windows {

using zentario::windows::ComPtr;
namespace {

using namespace webview2;

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The body, read in chunks; nullopt as soon as it is larger than the
// limit, without reading the rest.
std::optional<std::string> read_body(IStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  char buffer[64 * 1024];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(buffer, sizeof buffer, &read);
    if (FAILED(result) || read == 0) break;
    if (read > kMaxRequestBodyBytes - bytes.size()) return std::nullopt;
    bytes.append(buffer, read);
    if (result == S_FALSE) break;
  }
  return bytes;
}

Headers read_headers(ICoreWebView2WebResourceRequest& request) {
  Headers headers;
  ComPtr<ICoreWebView2HttpRequestHeaders> all;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (FAILED(request.get_Headers(all.put())) || !all || FAILED(all->GetIterator(iterator.put())) ||
      !iterator) {
    return headers;
  }
  BOOL has = FALSE;
  while (SUCCEEDED(iterator->get_HasCurrentHeader(&has)) && has) {
    LPWSTR name = nullptr;
    LPWSTR value = nullptr;
    if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value))) {
      std::string name_text = take_engine_text(name);
      headers.emplace_back(std::move(name_text), take_engine_text(value));
    }
    BOOL more = FALSE;
    if (FAILED(iterator->MoveNext(&more)) || !more) break;
  }
  return headers;
}

// Puts `answer` on the request and lets the engine go on. UI thread.
void respond(ICoreWebView2Environment& environment,
             ICoreWebView2WebResourceRequestedEventArgs& args, const SchemeResponse& answer) {
  auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(
      reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const std::wstring headers = response_header_block(answer.headers);
  if (SUCCEEDED(environment.CreateWebResourceResponse(stream.get(), answer.status,
                                                      reason_phrase(answer.status), headers.c_str(),
                                                      response.put())) &&
      response) {
    args.put_Response(response.get());
  }
}

// One request waiting for its answer. The engine's objects belong to the
// user-interface thread, so the answer is put there by the dispatcher's run:
// at once when it comes on that thread (commands answered inside the engine's
// event need no deferral), otherwise posted, the request waiting under a
// deferral meanwhile. A responder dropped unanswered gives a 500 rather than
// letting the request go on to the network.
class PendingAnswer {
 public:
  PendingAnswer(ComPtr<ICoreWebView2Environment> environment,
                ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args)
      : environment_(std::move(environment)), args_(std::move(args)) {}

  static std::shared_ptr<PendingAnswer> make(
      WindowsUiDispatcher& dispatcher, ComPtr<ICoreWebView2Environment> environment,
      ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args) {
    auto* pending = new PendingAnswer(std::move(environment), std::move(args));
    return std::shared_ptr<PendingAnswer>(pending, [&dispatcher](PendingAnswer* dropped) {
      dispatcher.post([dropped] {
        dropped->finish(plain_text_answer(500));
        delete dropped;
      });
    });
  }

  // Any thread; only the first answer counts.
  static void answer(WindowsUiDispatcher& dispatcher, std::shared_ptr<PendingAnswer> self,
                     SchemeResponse response) {
    if (self->answered_.exchange(true)) return;
    dispatcher.run(
        [self = std::move(self), response = std::move(response)] { self->finish(response); });
  }

  // UI thread, once the hook has returned: an answer still to come is waited
  // for under a deferral.
  void defer_unless_finished() {
    if (finished_) return;
    if (FAILED(args_->GetDeferral(deferral_.put())) || !deferral_) finish(plain_text_answer(500));
  }

 private:
  // UI thread.
  void finish(const SchemeResponse& response) {
    if (finished_) return;
    finished_ = true;
    respond(*environment_, *args_, response);
    if (auto deferral = std::exchange(deferral_, {})) deferral->Complete();
    args_.reset();
  }

  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args_;
  ComPtr<ICoreWebView2Deferral> deferral_;
  std::atomic<bool> answered_{false};
  bool finished_ = false;
};

}  // namespace

std::wstring response_header_block(const Headers& headers) {
  std::wstring block;
  for (const auto& [name, value] : headers) {
    if (!block.empty()) block += L"\r\n";
    block += zentario::windows::widen(name) + L": " + zentario::windows::widen(value);
  }
  return block;
}

const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 201:
      return L"Created";
    case 204:
      return L"No Content";
    case 400:
      return L"Bad Request";
    case 401:
      return L"Unauthorized";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    case 413:
      return L"Content Too Large";
    case 500:
      return L"Internal Server Error";
    default:
      return L"";
  }
}

namespace {

// Takes the request apart and hands it to the hook; `pending` is set once
// the request waits for the hook's answer.
void hand_to_hook(WindowsWebView& view, ICoreWebView2WebResourceRequestedEventArgs& args,
                  ICoreWebView2Environment& environment, std::shared_ptr<PendingAnswer>& pending) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  LPWSTR uri_text = nullptr;
  if (FAILED(args.get_Request(request.put())) || !request || FAILED(request->get_Uri(&uri_text))) {
    return;
  }
  std::string uri = take_engine_text(uri_text);
  if (starts_with(uri, kInternalPrefix) ||
      (starts_with(uri, kIpcPrefix) && !view.hooks().ipc_scheme)) {
    respond(environment, args, plain_text_answer(404));
    return;
  }
  if (!starts_with(uri, kIpcPrefix)) return;  // not ours: the engine goes on

  SchemeRequest converted;
  LPWSTR method = nullptr;
  converted.method = SUCCEEDED(request->get_Method(&method)) ? take_engine_text(method) : "GET";
  if (converted.method.empty()) converted.method = "GET";
  converted.uri = std::move(uri);
  converted.headers = read_headers(*request);
  ComPtr<IStream> content;
  if (SUCCEEDED(request->get_Content(content.put()))) {
    auto body = read_body(content.get());
    if (!body) {
      const SchemeResponse refused =
          plain_text_answer(413, "request body is larger than the limit of " +
                                     std::to_string(kMaxRequestBodyBytes) + " bytes");
      respond(environment, args, refused);
      return;
    }
    converted.body = std::move(*body);
  }
  converted.webview_label = view.label();

  WindowsUiDispatcher& dispatcher = view.dispatcher();
  pending = PendingAnswer::make(dispatcher, ComPtr<ICoreWebView2Environment>::share(&environment),
                                ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(&args));
  SchemeResponder responder = [&dispatcher, keep = pending](SchemeResponse response) {
    PendingAnswer::answer(dispatcher, keep, std::move(response));
  };
  view.hooks().ipc_scheme(view.shared_from_this(), std::move(converted), std::move(responder));
  pending->defer_unless_finished();
}

}  // namespace

// Whatever fails in here (a body too large for memory, a hook that throws)
// fails this request only, with a 500, never the process.
void answer_resource_request(WindowsWebView& view,
                             ICoreWebView2WebResourceRequestedEventArgs& args) {
  ICoreWebView2Environment* environment = view.environment();
  if (environment == nullptr) return;
  std::shared_ptr<PendingAnswer> pending;
  try {
    hand_to_hook(view, args, *environment, pending);
  } catch (...) {
    log_line("a scheme request failed");
    SchemeResponse failed = plain_text_answer(500, "the call failed");
    try {
      if (pending) {
        PendingAnswer::answer(view.dispatcher(), pending, std::move(failed));
        pending->defer_unless_finished();
      } else {
        respond(*environment, args, failed);
      }
    } catch (...) {
      // No memory even for the answer: the engine ends the request itself.
    }
  }
}

}  // namespace zentario::host::windows
