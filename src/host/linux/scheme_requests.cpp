/*
 * Serves the two page schemes. An "ipc" request is turned into a SchemeRequest (method, URI,
 * headers, body, view label) and given to the requesting view's ipc_scheme hook together with a
 * responder. The hook's SchemeResponse becomes an engine response on the UI thread. PendingAnswer
 * joins the engine request to its responder: the first answer wins, and a request whose responders
 * are all dropped unanswered is finished with a cancellation error. The internal scheme answers
 * 404 to everything.
 */
#include "host/linux/scheme_requests.h"

#include <libsoup/soup.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "base/log.h"
#include "host/linux/ui_dispatcher.h"
#include "host/linux/web_view.h"
#include "host/scheme_answer.h"

namespace zentario::host::linux {

namespace {

// The body, or nullopt when it is larger than the host reads.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);  // transfer full
  // A request with no body stream gets an empty body, not nullopt.
  if (stream == nullptr) return body;
  auto owned = glib::adopt(stream);
  char buffer[64 * 1024];
  for (;;) {
    gssize read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    // Zero ends the stream; a negative read error also stops the loop, keeping what was read so
    // far.
    if (read <= 0) break;
    // Checked before appending, so the body never passes the limit. Example: holding 10 bytes
    // under the limit, a 64 KiB chunk makes the whole read nullopt.
    if (body.size() + static_cast<std::size_t>(read) > kMaxRequestBodyBytes) return std::nullopt;
    body.append(buffer, static_cast<std::size_t>(read));
  }
  return body;
}

Headers read_headers(WebKitURISchemeRequest* request) {
  Headers headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) headers.emplace_back(name, value);
  return headers;
}

void finish(WebKitURISchemeRequest* request, SchemeResponse answer) {
  // The body moves to the heap so the GBytes can point into it; the free function deletes that
  // string when the bytes' last reference goes.
  auto* bytes = new std::string(std::move(answer.body));
  glib::BytesPtr data(g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer s) { delete static_cast<std::string*>(s); },
      bytes));
  auto stream = glib::adopt(g_memory_input_stream_new_from_bytes(data.get()));
  auto response = glib::adopt(webkit_uri_scheme_response_new(
      stream.get(), static_cast<gint64>(g_bytes_get_size(data.get()))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The name is matched case-insensitively, and the header is still appended to the header list
    // as well as setting the response's content type.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// One request waiting for its answer. The engine's request object is touched
// on the UI thread only; a request whose responder is dropped unanswered is
// finished with an error rather than left pending forever.
class PendingAnswer {
 public:
  // Retains the request so it outlives the engine's callback while the hook answers later.
  explicit PendingAnswer(WebKitURISchemeRequest* request) : request_(glib::retain(request)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() {
    // request_ is empty once answer has run, so only an unanswered request is finished with an
    // error.
    if (!request_) return;
    // The destructor may run on any thread, so the error is posted to the UI thread. The request
    // moves into a shared_ptr so the lambda stays copyable, as std::function needs.
    post_to_ui([request = std::shared_ptr<WebKitURISchemeRequest>(std::move(request_))] {
      glib::ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no answer"));
      webkit_uri_scheme_request_finish_error(request.get(), error.get());
    });
  }

  // Any thread. Commands answered at once answer on the UI thread, inside the
  // engine's request callback, and are finished there rather than a main-loop
  // turn later; run_on_ui decides.
  void answer(std::shared_ptr<PendingAnswer> self, SchemeResponse response) {
    // Only the first call gets past this; later answers from other responder copies are dropped.
    if (answered_.exchange(true)) return;
    // Capturing `self` keeps this object alive until the work runs. Moving request_ out leaves the
    // destructor nothing to cancel.
    run_on_ui([self = std::move(self), response = std::move(response)]() mutable {
      const auto request = std::move(self->request_);
      finish(request.get(), std::move(response));
    });
  }

 private:
  glib::ObjectPtr<WebKitURISchemeRequest> request_;
  std::atomic<bool> answered_{false};
};

void answer_now(WebKitURISchemeRequest* request, int status, std::string text = {}) {
  finish(request, plain_text_answer(status, std::move(text)));
}

// `pending` is an out-parameter so the caller's catch can answer through it once it exists.
void hand_to_hook(WebKitURISchemeRequest* request, std::shared_ptr<PendingAnswer>& pending) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  GtkWebView* web_view = view != nullptr ? GtkWebView::from_view(view) : nullptr;
  // No wrapper for the view, or no hook installed, answers 404 without calling anything.
  if (web_view == nullptr || !web_view->hooks().ipc_scheme) {
    answer_now(request, 404);
    return;
  }
  SchemeRequest converted;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request reporting no method is treated as GET.
  converted.method = method != nullptr ? method : "GET";
  converted.uri = webkit_uri_scheme_request_get_uri(request);
  converted.headers = read_headers(request);
  auto body = read_body(request);
  // An oversized body is refused with 413 and the limit in the text, and the hook is never called.
  if (!body) {
    answer_now(request, 413,
               "request body is larger than the limit of " + std::to_string(kMaxRequestBodyBytes) +
                   " bytes");
    return;
  }
  converted.body = std::move(*body);
  converted.webview_label = web_view->label();
  // Made only after conversion succeeds: anything thrown earlier is answered directly by the
  // caller.
  pending = std::make_shared<PendingAnswer>(request);
  // Each copy of the responder holds `pending`, so the request stays open while any copy lives.
  SchemeResponder respond = [pending](SchemeResponse response) mutable {
    pending->answer(pending, std::move(response));
  };
  web_view->hooks().ipc_scheme(web_view->shared_from_this(), std::move(converted),
                               std::move(respond));
}

// The engine's callback: whatever fails in it (a body too large for memory)
// fails this request only, never the process.
void on_ipc_request(WebKitURISchemeRequest* request, gpointer /*unused*/) {
  std::shared_ptr<PendingAnswer> pending;
  try {
    hand_to_hook(request, pending);
  } catch (...) {
    log_line("a scheme request failed");
    // Once a PendingAnswer exists it owns the request, so the 500 goes through it. Its answered
    // flag then drops any later answer from the hook, and the request is never finished twice.
    if (pending) {
      pending->answer(pending, plain_text_answer(500, "the call failed"));
    } else {
      answer_now(request, 500, "the call failed");
    }
  }
}

void on_internal_request(WebKitURISchemeRequest* request, gpointer /*unused*/) {
  answer_now(request, 404);
}

}  // namespace

void register_page_schemes(WebKitWebContext* context) {
  // on_ipc_request catches failures itself, so only the internal handler is wrapped in guarded.
  webkit_web_context_register_uri_scheme(context, kIpcScheme, on_ipc_request, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, kInternalScheme, guarded<on_internal_request>,
                                         nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Both schemes are marked secure and CORS-enabled.
  for (const char* scheme : {kIpcScheme, kInternalScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace zentario::host::linux
