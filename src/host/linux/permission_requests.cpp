/*
 * Answers a web view's permission requests. requested_capability turns each kind of WebKit request
 * into a key and the dialog's words. A Permissions object attached to the view passes the page's
 * origin and the application's origin to decide_permission, then allows, denies or asks the user.
 * Questions go through PermissionQuestions, so requests for the same origin and key share one
 * modal dialog. A button answer is stored in PermissionStore and then given to every waiting
 * request. The view owns Permissions through object data, and its destructor closes any dialogs
 * still open.
 */
#include "host/linux/permission_requests.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "base/linux/glib_ptr.h"
#include "base/log.h"
#include "host/permission_questions.h"
#include "host/permission_store.h"
#include "url/url.h"

namespace zentario::host::linux {

RequestedCapability requested_capability(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Display capture is checked first, so a screen share counts as "screen" whatever devices it
    // also names.
    if (webkit_user_media_permission_is_for_display_device(media))
      return {"screen", "see and record your screen"};
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return {"camera+microphone", "use your camera and microphone"};
    if (video) return {"camera", "use your camera"};
    if (audio) return {"microphone", "use your microphone"};
    // A media request for neither audio nor video gets an empty key and is denied in on_request.
    return {};
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return {"location", "know your location"};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
    return {"clipboard-read", "see what you copied to the clipboard"};
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request))
    return {"device-names", "see the names of your cameras and microphones"};
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request))
    return {"pointer-lock", "hide and hold your mouse pointer"};
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request))
    return {"protected-media", "play protected media"};
  // Notifications have a key but no dialog words, so the outcome rests on decide_permission alone.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return {std::string(kNotificationsCapability), ""};
  return {};
}

namespace {

constexpr char kPermissionsKey[] = "zentario-permission-requests";

class Permissions {
 public:
  // application_origin_ is empty when the application's address did not parse.
  Permissions(std::string application_origin, std::filesystem::path store_file)
      : application_origin_(std::move(application_origin)), store_(std::move(store_file)) {}
  // Questions still open go with the view; their requests are released
  // unanswered, which the engine takes as a denial.
  ~Permissions() {
    for (auto& [dialog, pending] : dialogs_) {
      // Handlers are disconnected before the destroy so that on_destroy does not erase from
      // dialogs_ during this loop, nor answer through an object being destroyed.
      g_signal_handlers_disconnect_by_data(dialog, pending.get());
      gtk_widget_destroy(dialog);
    }
  }
  Permissions(const Permissions&) = delete;
  Permissions& operator=(const Permissions&) = delete;

  gboolean on_request(WebKitWebView* view, WebKitPermissionRequest* request) {
    const RequestedCapability capability = requested_capability(request);
    std::string origin;
    std::string host;
    // WebKitGTK does not say which frame asks: the top document answers for
    // its frames (cross-origin frames reach here only where the page's own
    // permissions policy delegated the capability to them).
    if (auto address = url::Url::parse(
            webkit_web_view_get_uri(view) != nullptr ? webkit_web_view_get_uri(view) : "")) {
      // A view with no address, or one that does not parse, leaves origin and host empty, and they
      // are passed on that way.
      origin = address->origin();
      host = address->js_host();
    }
    const PermissionAnswer answer =
        capability.key.empty()
            ? PermissionAnswer::Deny
            : decide_permission(store_, origin, application_origin_, capability.key);
    switch (answer) {
      case PermissionAnswer::Allow:
        webkit_permission_request_allow(request);
        return TRUE;
      case PermissionAnswer::Deny:
        webkit_permission_request_deny(request);
        return TRUE;
      case PermissionAnswer::Ask:
        break;
    }
    // The same question from the page or its frames while the user is being
    // asked waits for that answer instead of opening a dialog of its own.
    auto held = std::make_shared<glib::ObjectPtr<WebKitPermissionRequest>>(glib::retain(request));
    const auto reply = [held](bool allowed) {
      if (allowed) {
        webkit_permission_request_allow(held->get());
      } else {
        webkit_permission_request_deny(held->get());
      }
    };
    // Only the first request for this origin and key opens a dialog. Returning TRUE keeps the
    // others pending until the answer comes.
    if (questions_.join(origin, capability.key, reply) == PermissionQuestions::Join::Ask)
      ask(view, origin, host, capability);
    return TRUE;
  }

 private:
  struct Pending {
    Permissions* owner;
    std::string origin;
    std::string key;
  };

  void ask(WebKitWebView* view, const std::string& origin, const std::string& host,
           const RequestedCapability& capability) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // A view that is not inside a window gets an unparented dialog.
    GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s wants to %s", host.c_str(),
        capability.words.c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "ZENTARIO AI remembers your answer for %s.", host.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Allow access?");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Allow", GTK_RESPONSE_ACCEPT);
    // Deny is the default, so pressing Enter without choosing denies.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    auto pending = std::make_unique<Pending>(Pending{this, origin, capability.key});
    g_signal_connect(dialog, "response", G_CALLBACK(guarded<on_response>), pending.get());
    g_signal_connect(dialog, "destroy", G_CALLBACK(guarded<on_destroy>), pending.get());
    // dialogs_ owns the Pending, and erasing the entry frees it; the handlers therefore copy it
    // before erasing.
    dialogs_.emplace(dialog, std::move(pending));
    gtk_widget_show(dialog);
  }

  // Closing the dialog any other way denies this once, without remembering.
  static void on_response(GtkDialog* dialog, gint response, gpointer data) {
    // A copy is taken because the erase below frees the Pending that `data` points to.
    const Pending pending = *static_cast<Pending*>(data);
    Permissions& self = *pending.owner;
    // Disconnected first, so the destroy below does not run on_destroy and answer a second time
    // with false.
    g_signal_handlers_disconnect_by_data(dialog, data);
    self.dialogs_.erase(GTK_WIDGET(dialog));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    const bool allowed = response == GTK_RESPONSE_ACCEPT;
    // Remembered first, so a request that comes while the waiting ones are
    // answered is answered from the profile.
    if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
      // A store failure is only logged, and the waiting requests still get the user's answer.
      if (auto kept = self.store_.remember(pending.origin, pending.key, allowed); !kept)
        log_line(kept.error());
    }
    self.questions_.answer(pending.origin, pending.key, allowed);
  }

  // Destroyed unanswered (with the window): denied this once.
  static void on_destroy(GtkWidget* dialog, gpointer data) {
    const Pending pending = *static_cast<Pending*>(data);
    pending.owner->dialogs_.erase(dialog);
    // Copied before the erase for the same reason as in on_response.
    pending.owner->questions_.answer(pending.origin, pending.key, false);
  }

  std::string application_origin_;
  PermissionStore store_;
  PermissionQuestions questions_;
  std::map<GtkWidget*, std::unique_ptr<Pending>> dialogs_;  // the questions shown
};

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer self) {
  return static_cast<Permissions*>(self)->on_request(view, request);
}

// A request whose handling failed is denied.
gboolean deny_request(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                      gpointer /*self*/) noexcept {
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void connect_permission_requests(WebKitWebView* view, std::string_view application_address,
                                 std::filesystem::path store_file) {
  std::string origin;
  if (auto address = url::Url::parse(application_address)) origin = address->origin();
  auto* permissions = new Permissions(std::move(origin), std::move(store_file));
  // The view owns the Permissions object and deletes it when the view is finalized. That keeps the
  // handler's data pointer valid for as long as the signal can fire.
  g_object_set_data_full(G_OBJECT(view), kPermissionsKey, permissions,
                         [](gpointer state) { delete static_cast<Permissions*>(state); });
  g_signal_connect(view, "permission-request",
                   G_CALLBACK((guarded<on_permission_request, deny_request>)), permissions);
}

}  // namespace zentario::host::linux
