/*
 * Adapts both transports to one CallHandler. A scheme request or posted text is read into a call
 * and given an AnswerSink, whose deliver turns the answer back into that transport's form. The
 * call is then handed to the handler. Each entry point catches every exception: once a sink exists
 * the failure rejects the call through it, so the page still gets its answer. Before that the
 * failure is only logged, and the scheme path also responds with a 500.
 */
#include "bridge/bridge.h"

#include <optional>
#include <utility>

#include "base/fatal.h"
#include "bridge/answer.h"
#include "bridge/bridge_scripts.h"
#include "bridge/call_handler.h"
#include "bridge/constant_time.h"
#include "bridge/exception_barrier.h"
#include "bridge/post_message_transport.h"
#include "bridge/scheme_transport.h"
#include "host/scheme_answer.h"

namespace zentario::bridge {
namespace {

constexpr int kBadRequest = 400;
constexpr int kGone = 410;
constexpr int kServerError = 500;

}  // namespace

// invoke_key_ is declared before handler_, so it copies invoke_key before the handler's
// initializer moves it. If the two members were reordered, the copy would be taken from a
// moved-from string.
Bridge::Bridge(config::AccessList access_list, std::string invoke_key, url::Url front_end,
               std::vector<std::unique_ptr<Module>> modules)
    : invoke_key_(invoke_key),
      handler_(std::make_unique<CallHandler>(std::move(access_list), std::move(invoke_key),
                                             OriginClassifier(std::move(front_end)),
                                             std::move(modules))) {}

Bridge::~Bridge() = default;

void Bridge::handle_scheme_request(std::shared_ptr<host::WebView> view, host::SchemeRequest request,
                                   host::SchemeResponder respond) {
  std::optional<AnswerSink> sink;
  try {
    // Preflight and wrong-method requests are answered before the view is checked or the body is
    // read.
    if (request.method == "OPTIONS") return respond(options_response());
    if (request.method != "POST") return respond(method_not_allowed_response());
    if (!view || !view->alive()) {
      return respond(host::plain_text_answer(kGone, "failed to acquire webview reference"));
    }
    auto call = read_scheme_request(std::move(request));
    // An unreadable request is answered with 400 and the reader's error text.
    if (!call) return respond(host::plain_text_answer(kBadRequest, call.error()));

    // respond is copied into the sink, so it outlives this frame when a module answers later from
    // another thread.
    sink =
        make_answer_sink([respond](Answer answer) { respond(answer_response(std::move(answer))); });
    handler_->handle(std::move(*call), std::move(view), *sink);
  } catch (...) {
    // Nothing a page sends may end the process: the call fails instead.
    if (sink) return reject_with_current_failure(*sink, "a scheme request");
    log_current_failure("a scheme request failed");
    // respond itself may throw, and nothing may escape, so the fallback answer gets its own guard.
    try {
      respond(host::plain_text_answer(kServerError, "the call failed"));
    } catch (...) {
      log_current_failure("a scheme request could not be answered");
    }
  }
}

void Bridge::handle_page_message(std::shared_ptr<host::WebView> view, std::string text,
                                 const url::Url& sender, host::PageReply reply) {
  std::optional<AnswerSink> sink;
  try {
    // A missing or dead view gets no answer at all, because there is no page left to deliver to.
    if (!view || !view->alive()) return;
    auto call = parse_page_message(text, sender);
    if (!call) return answer_unreadable_message(*view, reply, text, call.error());

    // The ids are copied out first, because *call is moved into the handler below.
    const std::uint32_t callback = call->callback;
    const std::uint32_t error = call->error;
    sink = make_answer_sink([view, reply, callback, error](Answer answer) {
      // The host's reply channel is used when given; otherwise the answer runs as a script in the
      // captured view.
      if (reply) return reply(message_answer_data(callback, error, answer));
      view->run_script(message_answer_script(callback, error, answer));
    });
    handler_->handle(std::move(*call), view, *sink);
  } catch (...) {
    if (sink) return reject_with_current_failure(*sink, "a page message");
    log_current_failure("a page message failed");
  }
}

void Bridge::answer_unreadable_message(host::WebView& view, const host::PageReply& reply,
                                       std::string_view text, const std::string& error) {
  const CallEnvelope envelope = read_call_envelope(text);
  // A promise is rejected only when the envelope names an error handler and its key equals the
  // invoke key under the constant-time compare. The error id is used for both ids.
  if (envelope.error && envelope.invoke_key &&
      constant_time_equals(*envelope.invoke_key, invoke_key_)) {
    const Answer answer{Answer::Kind::Error, Json(error), {}};
    if (reply) return reply(message_answer_data(*envelope.error, *envelope.error, answer));
    return view.run_script(message_answer_script(*envelope.error, *envelope.error, answer));
  }
  // Anything else, such as a wrong key or no error id, only reaches the page's console.
  if (reply) return reply(console_error_data(error));
  view.run_script(console_error_script(error));
}

void Bridge::handle_document_started(const host::WebView& view) {
  try {
    handler_->document_started(view);
  } catch (...) {
    // Channels of the old document would reach the new one: no way on.
    fatal_exit("zentario: cannot end the channels of a document that is gone");
  }
}

std::vector<host::PageScript> Bridge::page_scripts(std::string_view window_label,
                                                   std::string_view webview_label) const {
  std::vector<host::PageScript> scripts;
  // The bridge's own scripts come first, then module scripts, then the drag-region script last.
  // Every script after the bridge's own is wrapped in a function.
  for (std::string& source : bridge_scripts(invoke_key_, window_label, webview_label)) {
    scripts.push_back({std::move(source), false});
  }
  for (const std::string& source : handler_->module_page_scripts()) {
    scripts.push_back({wrap_module_script(source), false});
  }
  scripts.push_back({wrap_module_script(drag_region_script()), false});
  return scripts;
}

void Bridge::install_hooks(host::WebViewHooks& hooks) {
  // Each hook captures this without ownership, which is why the bridge must outlive the web view.
  hooks.ipc_scheme = [this](std::shared_ptr<host::WebView> view, host::SchemeRequest request,
                            host::SchemeResponder respond) {
    handle_scheme_request(std::move(view), std::move(request), std::move(respond));
  };
  hooks.page_message = [this](std::shared_ptr<host::WebView> view, std::string text,
                              url::Url sender, host::PageReply reply) {
    handle_page_message(std::move(view), std::move(text), sender, std::move(reply));
  };
  hooks.document_started = [this](std::shared_ptr<host::WebView> view) {
    // A document start with no view is ignored.
    if (view) handle_document_started(*view);
  };
}

}  // namespace zentario::bridge
