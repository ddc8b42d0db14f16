#include "host/linux/downloads.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "base/log.h"
#include "host/download.h"
#include "host/download_folder.h"
#include "host/download_text.h"

namespace zentario::host::linux {

namespace {

std::string start_folder() {
  const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return download_start_folder(
      configured != nullptr ? std::optional<std::string>(configured) : std::nullopt,
      g_get_home_dir(),
      [](const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) != 0; });
}

// The engine reports a transfer whose connection ended early as finished;
// fewer bytes than the response announced is a lost connection. Encoded
// responses announce their encoded size, so they cannot be checked.
bool arrived_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  const guint64 announced = webkit_uri_response_get_content_length(response);
  if (announced == 0) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0) return false;
  return webkit_download_get_received_data_length(download) < announced;
}

// What is at `path` already, a final link not followed; none when nothing
// is (or it cannot be told: the engine then says why it cannot write there).
std::optional<ExistingEntry> existing_entry(const std::string& path, std::string& link_target) {
  GStatBuf status;
  if (g_lstat(path.c_str(), &status) != 0) return std::nullopt;
  if (S_ISREG(status.st_mode)) return ExistingEntry::File;
  if (S_ISDIR(status.st_mode)) return ExistingEntry::Folder;
  if (!S_ISLNK(status.st_mode)) return ExistingEntry::Other;
  glib::CharsPtr target(g_file_read_link(path.c_str(), nullptr));
  link_target = target ? target.get() : "";
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ? ExistingEntry::Link
                                                       : ExistingEntry::DanglingLink;
}

// A file-system name as the user reads it.
std::string display_name(const char* file_name) {
  glib::CharsPtr shown(g_filename_display_name(file_name));
  return shown.get();
}

// Tells a hook, if there is one; what it throws ends here, in the log, as
// nothing may unwind into the engine's or the toolkit's signals.
template <typename Value>
void report(const std::function<void(const Value&)>& hook, const Value& value) {
  if (!hook) return;
  try {
    hook(value);
  } catch (const std::exception& error) {
    log_line(std::string("download report failed: ") + error.what());
  } catch (...) {
    log_line("download report failed");
  }
}

DownloadFailure failure_of(const GError* error) {
  if (error == nullptr || error->domain != WEBKIT_DOWNLOAD_ERROR) return DownloadFailure::Other;
  switch (error->code) {
    case WEBKIT_DOWNLOAD_ERROR_NETWORK:
      return DownloadFailure::Network;
    case WEBKIT_DOWNLOAD_ERROR_DESTINATION:
      return DownloadFailure::Destination;
    default:
      return DownloadFailure::Other;
  }
}

}  // namespace

// One download from the engine's first word on it to its end. Its signal
// handlers are its own static members, so they reach the owner's workings.
struct WebKitDownloads::Transfer {
  // Where the user chose to save, while it is checked.
  struct Choice {
    std::string path;
    std::string uri;
    std::string folder;
  };

  WebKitDownloads* owner = nullptr;
  std::uint64_t id = 0;
  glib::ObjectPtr<WebKitDownload> download;
  glib::ObjectPtr<GtkFileChooserNative> chooser;
  // Asked before the download takes the place of something already there.
  glib::Owned<GtkWidget, gtk_widget_destroy> question;
  Choice choice;
  std::string name;
  std::string path;
  bool chosen = false;  // a destination was set: the transfer runs
  bool cancelled = false;
  bool done = false;
  DownloadFailure failure = DownloadFailure::None;
  std::string detail;

  Transfer(WebKitDownloads* owner_, std::uint64_t id_, WebKitDownload* download_)
      : owner(owner_), id(id_), download(glib::retain(download_)) {
    g_signal_connect(download_, "decide-destination", G_CALLBACK(guarded<on_decide_destination>),
                     this);
    g_signal_connect(download_, "received-data", G_CALLBACK(guarded<on_received_data>), this);
    g_signal_connect(download_, "failed", G_CALLBACK(guarded<on_failed>), this);
    g_signal_connect(download_, "finished", G_CALLBACK(guarded<on_finished>), this);
  }
  ~Transfer() {
    g_signal_handlers_disconnect_by_data(download.get(), this);
    if (!done) webkit_download_cancel(download.get());
    close_chooser();
    if (question) g_signal_handlers_disconnect_by_data(question.get(), this);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void close_chooser() {
    if (!chooser) return;
    g_signal_handlers_disconnect_by_data(chooser.get(), this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser.get()));
  }

  static gboolean on_decide_destination(WebKitDownload* /*download*/, const char* suggested,
                                        gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    transfer.name = safe_download_name(suggested != nullptr ? suggested : "");
    transfer.owner->ask_destination(transfer, start_folder());
    // Handled with no destination yet: the engine waits for one or a cancel.
    return TRUE;
  }

  static void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    if (response != GTK_RESPONSE_ACCEPT) {
      transfer.cancelled = true;
      webkit_download_cancel(transfer.download.get());
      return;
    }
    auto file = glib::adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    glib::MallocPtr<char> path(file ? g_file_get_path(file.get()) : nullptr);
    glib::MallocPtr<char> uri(file ? g_file_get_uri(file.get()) : nullptr);
    if (!path || !uri) {
      transfer.cancelled = true;
      webkit_download_cancel(transfer.download.get());
      return;
    }
    glib::MallocPtr<char> base(g_file_get_basename(file.get()));
    glib::MallocPtr<char> folder(g_path_get_dirname(path.get()));
    transfer.name = display_name(base.get());
    transfer.choice = {path.get(), uri.get(), folder.get()};
    transfer.owner->check_destination(transfer);
  }

  static void on_question_response(GtkDialog* dialog, int response, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    g_signal_handlers_disconnect_by_data(dialog, data);
    transfer.question.reset();
    // Anything but Replace goes back to the chooser, as the desktop's own
    // question does.
    if (response != GTK_RESPONSE_ACCEPT) {
      return transfer.owner->ask_destination(transfer, transfer.choice.folder);
    }
    // The entry goes, never what a link points to; the engine then makes a
    // file of its own in its place.
    if (g_unlink(transfer.choice.path.c_str()) != 0 && errno != ENOENT) {
      log_line("could not remove " + transfer.choice.path + " to replace it: " + g_strerror(errno));
    }
    transfer.owner->start(transfer);
  }

  static void on_received_data(WebKitDownload* /*download*/, guint64 /*length*/, gpointer data) {
    static_cast<Transfer*>(data)->owner->show_progress();
  }

  static void on_failed(WebKitDownload* /*download*/, GError* error, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
      transfer.cancelled = true;
      return;
    }
    transfer.failure = failure_of(error);
    transfer.detail = error != nullptr && error->message != nullptr ? error->message : "";
  }

  static void on_finished(WebKitDownload* download, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    if (!transfer.cancelled && transfer.failure == DownloadFailure::None &&
        arrived_short(download)) {
      transfer.failure = DownloadFailure::Network;
      transfer.detail = "the connection ended before the announced size";
      // A cut-off file would pass for the real one.
      if (!transfer.path.empty()) g_unlink(transfer.path.c_str());
    }
    // What a cancelled transfer wrote is no use; the name was the engine's
    // own file (it replaces nothing), so nothing else is removed.
    if (transfer.cancelled && !transfer.path.empty()) g_unlink(transfer.path.c_str());
    transfer.owner->finish(transfer);
  }

  // The fraction done, while the size is known.
  std::optional<double> fraction() const {
    WebKitURIResponse* response = webkit_download_get_response(download.get());
    if (response == nullptr || webkit_uri_response_get_content_length(response) == 0)
      return std::nullopt;
    return webkit_download_get_estimated_progress(download.get());
  }
};

WebKitDownloads::WebKitDownloads(WebKitWebContext* context, GtkWindow* window, GtkWebView* web_view)
    : context_(glib::retain(context)), window_(window), web_view_(web_view) {
  started_handler_ =
      g_signal_connect(context, "download-started", G_CALLBACK(guarded<on_started>), this);
}

WebKitDownloads::~WebKitDownloads() {
  g_signal_handler_disconnect(context_.get(), started_handler_);
  if (sweep_source_ != 0) g_source_remove(sweep_source_);
  transfers_.clear();
}

void WebKitDownloads::on_started(WebKitWebContext* /*context*/, WebKitDownload* download,
                                 gpointer self) {
  auto& downloads = *static_cast<WebKitDownloads*>(self);
  // Only this window's view (or none) may start one: another view's
  // downloads are that window's to show.
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view != nullptr && view != downloads.web_view_->view()) return;
  downloads.transfers_.push_back(
      std::make_unique<Transfer>(&downloads, downloads.next_id_++, download));
}

void WebKitDownloads::ask_destination(Transfer& transfer, const std::string& folder) {
  transfer.close_chooser();
  transfer.chooser = glib::adopt(gtk_file_chooser_native_new(
      "Save Download", window_, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
  auto* chooser = GTK_FILE_CHOOSER(transfer.chooser.get());
  // The question before replacing is ours (check_destination): the
  // desktop's names a link as if it were the file it points to.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, transfer.name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(transfer.chooser.get()), TRUE);
  g_signal_connect(transfer.chooser.get(), "response", G_CALLBACK(guarded<Transfer::on_response>),
                   &transfer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(transfer.chooser.get()));
}

void WebKitDownloads::check_destination(Transfer& transfer) {
  std::string link_target;
  const auto existing = existing_entry(transfer.choice.path, link_target);
  if (!existing) return start(transfer);
  glib::CharsPtr folder(g_path_get_basename(transfer.choice.folder.c_str()));
  const ReplaceQuestion asked =
      replace_question(*existing, transfer.name, display_name(folder.get()), link_target);
  GtkWidget* dialog = gtk_message_dialog_new(
      window_, GTK_DIALOG_MODAL, asked.can_replace ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_ERROR,
      GTK_BUTTONS_NONE, "%s", asked.primary.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           asked.secondary.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), asked.can_replace ? "Replace?" : "Choose Another Name");
  gtk_dialog_add_button(GTK_DIALOG(dialog), asked.can_replace ? "_Cancel" : "_OK",
                        GTK_RESPONSE_CANCEL);
  if (asked.can_replace) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Replace", GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  transfer.question.reset(dialog);
  g_signal_connect(dialog, "response", G_CALLBACK(guarded<Transfer::on_question_response>),
                   &transfer);
  gtk_widget_show(dialog);
}

void WebKitDownloads::start(Transfer& transfer) {
  transfer.path = transfer.choice.path;
  transfer.chosen = true;
  // The engine never replaces anything: what the user agreed to replace is
  // gone, and whatever appeared there since makes the download fail.
  webkit_download_set_allow_overwrite(transfer.download.get(), FALSE);
  webkit_download_set_destination(transfer.download.get(), transfer.choice.uri.c_str());
  show_progress();
  std::weak_ptr<bool> alive = alive_;
  report(web_view_->hooks().download_started,
         RunningDownload{transfer.id, transfer.name, [this, alive, id = transfer.id] {
                           if (alive.lock()) cancel(id);
                         }});
}

void WebKitDownloads::cancel(std::uint64_t id) {
  for (const auto& transfer : transfers_) {
    if (transfer->id != id || transfer->done) continue;
    transfer->cancelled = true;
    webkit_download_cancel(transfer->download.get());
  }
}

void WebKitDownloads::finish(Transfer& transfer) {
  if (transfer.done) return;
  transfer.done = true;
  DownloadOutcome outcome;
  outcome.id = transfer.id;
  outcome.name = transfer.name;
  outcome.path = transfer.path;
  outcome.failure = transfer.failure;
  outcome.detail = transfer.detail;
  outcome.end = transfer.cancelled                          ? DownloadEnd::Cancelled
                : transfer.failure != DownloadFailure::None ? DownloadEnd::Failed
                                                            : DownloadEnd::Finished;
  // The transfer is released later, outside the engine's and the chooser's signals.
  if (sweep_source_ == 0) sweep_source_ = g_idle_add(guarded<on_sweep>, this);
  show_progress();
  report(web_view_->hooks().download_finished, outcome);
}

gboolean WebKitDownloads::on_sweep(gpointer self) {
  auto& downloads = *static_cast<WebKitDownloads*>(self);
  downloads.sweep_source_ = 0;
  std::erase_if(downloads.transfers_, [](const auto& transfer) { return transfer->done; });
  return G_SOURCE_REMOVE;
}

void WebKitDownloads::show_progress() {
  const char* now = gtk_window_get_title(window_);
  const std::string current = now != nullptr ? now : "";
  // Someone else retitled the window since: that is the title to come back to.
  if (current != shown_title_) base_title_ = current;
  std::vector<DownloadProgress> running;
  for (const auto& transfer : transfers_) {
    if (transfer->chosen && !transfer->done)
      running.push_back({transfer->name, transfer->fraction()});
  }
  shown_title_ = download_progress_title(base_title_, running);
  if (shown_title_ != current) gtk_window_set_title(window_, shown_title_.c_str());
}

}  // namespace zentario::host::linux
