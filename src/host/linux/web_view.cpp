#include "host/linux/web_view.h"

#include <utility>

#include "base/failure.h"
#include "host/linux/engine_context.h"
#include "host/linux/load_recovery.h"
#include "host/linux/permission_requests.h"
#include "host/linux/ui_dispatcher.h"

namespace zentario::host::linux {

namespace {
constexpr char kViewKey[] = "zentario-web-view";
}

GtkWebView::GtkWebView(std::string label, WebViewHooks hooks, std::string application_address)
    : label_(std::move(label)),
      hooks_(std::move(hooks)),
      application_address_(std::move(application_address)) {}

namespace {
// Ends every signal connection made for `web_view`, on the view and on its
// user content (whose page messages name it).
void disconnect_all(WebKitWebView* view, gpointer web_view) {
  g_signal_handlers_disconnect_by_data(view, web_view);
  if (WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view)) {
    g_signal_handlers_disconnect_by_data(content, web_view);
  }
  g_object_set_data(G_OBJECT(view), kViewKey, nullptr);
}
}  // namespace

GtkWebView::~GtkWebView() {
  if (view_ != nullptr) disconnect_all(view_, this);
}

void GtkWebView::attach(WebKitWebView* view, std::chrono::milliseconds slow_first_load) {
  view_ = view;
  alive_ = true;
  g_object_set_data(G_OBJECT(view), kViewKey, this);
  g_signal_connect(view, "destroy", G_CALLBACK(guarded<on_destroy>), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), this);
  // First of the view's policy handlers: the built-in page's button is
  // taken here before the navigation gate sees it.
  frame_ = connect_load_recovery(view, slow_first_load);
  const std::filesystem::path profile = context_profile_folder(webkit_web_view_get_context(view));
  if (!profile.empty()) {
    connect_permission_requests(view, application_address_, profile / "permissions.json");
  }
}

// load-changed is for the main frame only; "committed" comes once per new
// document, before any of its scripts run, and not for changes within one.
void GtkWebView::on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* web_view = static_cast<GtkWebView*>(self);
  ++web_view->document_;
  if (web_view->hooks_.document_started)
    web_view->hooks_.document_started(web_view->shared_from_this());
}

GtkWebView* GtkWebView::from_view(WebKitWebView* view) {
  return static_cast<GtkWebView*>(g_object_get_data(G_OBJECT(view), kViewKey));
}

void GtkWebView::on_destroy(GtkWidget* widget, gpointer self) {
  auto* web_view = static_cast<GtkWebView*>(self);
  disconnect_all(WEBKIT_WEB_VIEW(widget), self);
  web_view->view_ = nullptr;
  web_view->frame_ = nullptr;
  web_view->alive_ = false;
}

JSCContext* GtkWebView::reply_context() {
  if (!reply_context_) reply_context_ = glib::adopt(jsc_context_new());
  return reply_context_.get();
}

void GtkWebView::run_script(std::string script) {
  post_to_ui([weak = weak_from_this(), script = std::move(script), document = document_.load()] {
    auto self = weak.lock();
    if (!self || self->view_ == nullptr || self->document_.load() != document) return;
    webkit_web_view_evaluate_javascript(self->view_, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

}  // namespace zentario::host::linux
