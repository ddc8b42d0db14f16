/*
 * Turns a relay's pending script-message reply into a PageReply that any thread may call: each
 * call posts to the UI thread, checks the view there, and answers the reply at most once.
 */
#include "host/linux/frame_reply.h"

#include <utility>

#include "base/linux/glib_ptr.h"
#include "host/linux/ui_dispatcher.h"
#include "host/linux/web_view.h"

namespace zentario::host::linux {

namespace {

using ReplyPtr = glib::Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// One reference to a relay's reply, given back on the UI thread whichever
// thread drops the last copy of the PageReply.
class PendingReply {
 public:
  explicit PendingReply(WebKitScriptMessageReply* reply)
      : reply_(webkit_script_message_reply_ref(reply)) {}
  ~PendingReply() {
    // Moving the reference into a shared_ptr lets the posted lambda own it, so the unref runs on
    // the UI thread when that lambda is done, whatever thread runs this destructor.
    run_on_ui([reply = std::shared_ptr<WebKitScriptMessageReply>(std::move(reply_))] {});
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // UI thread only.
  void answer(JSCContext* context, const std::string& text) {
    // A PageReply called twice answers once; later answers are dropped.
    if (answered_) return;
    answered_ = true;
    const auto value = glib::adopt(jsc_value_new_string(context, text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

 private:
  ReplyPtr reply_;
  bool answered_ = false;
};

}  // namespace

PageReply make_page_reply(std::weak_ptr<GtkWebView> view, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply);
  return [view = std::move(view), pending = std::move(pending)](std::string answer) {
    run_on_ui([view, pending, answer = std::move(answer)] {
      auto self = view.lock();
      // A view that is gone or no longer alive gets no answer, and the reply is later released
      // unanswered.
      if (!self || !self->alive()) return;
      pending->answer(self->reply_context(), answer);
    });
  };
}

}  // namespace zentario::host::linux
