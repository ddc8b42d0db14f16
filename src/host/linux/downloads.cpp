#include "host/linux/downloads.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <exception>
#include <utility>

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
  WebKitDownloads* owner = nullptr;
  glib::ObjectPtr<WebKitDownload> download;
  glib::ObjectPtr<GtkFileChooserNative> chooser;
  std::string name;
  std::string path;
  bool chosen = false;  // a destination was set: the transfer runs
  bool cancelled = false;
  bool done = false;
  DownloadFailure failure = DownloadFailure::None;
  std::string detail;

  Transfer(WebKitDownloads* owner_, WebKitDownload* download_)
      : owner(owner_), download(glib::retain(download_)) {
    g_signal_connect(download_, "decide-destination", G_CALLBACK(on_decide_destination), this);
    g_signal_connect(download_, "received-data", G_CALLBACK(on_received_data), this);
    g_signal_connect(download_, "failed", G_CALLBACK(on_failed), this);
    g_signal_connect(download_, "finished", G_CALLBACK(on_finished), this);
  }
  ~Transfer() {
    g_signal_handlers_disconnect_by_data(download.get(), this);
    if (!done) webkit_download_cancel(download.get());
    close_chooser();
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
    transfer.owner->ask_destination(transfer);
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
    glib::MallocPtr<char> display(g_filename_display_name(base.get()));
    transfer.name = display.get();
    transfer.path = path.get();
    transfer.chosen = true;
    // The chooser has asked before replacing a file.
    webkit_download_set_allow_overwrite(transfer.download.get(), TRUE);
    webkit_download_set_destination(transfer.download.get(), uri.get());
    transfer.owner->show_progress();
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
  started_handler_ = g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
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
  downloads.transfers_.push_back(std::make_unique<Transfer>(&downloads, download));
}

void WebKitDownloads::ask_destination(Transfer& transfer) {
  transfer.chooser = glib::adopt(gtk_file_chooser_native_new(
      "Save Download", window_, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
  auto* chooser = GTK_FILE_CHOOSER(transfer.chooser.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, start_folder().c_str());
  gtk_file_chooser_set_current_name(chooser, transfer.name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(transfer.chooser.get()), TRUE);
  g_signal_connect(transfer.chooser.get(), "response", G_CALLBACK(Transfer::on_response),
                   &transfer);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(transfer.chooser.get()));
}

void WebKitDownloads::finish(Transfer& transfer) {
  if (transfer.done) return;
  transfer.done = true;
  DownloadOutcome outcome;
  outcome.name = transfer.name;
  outcome.path = transfer.path;
  outcome.failure = transfer.failure;
  outcome.detail = transfer.detail;
  outcome.end = transfer.cancelled                          ? DownloadEnd::Cancelled
                : transfer.failure != DownloadFailure::None ? DownloadEnd::Failed
                                                            : DownloadEnd::Finished;
  // The transfer is released later, outside the engine's and the chooser's signals.
  if (sweep_source_ == 0) sweep_source_ = g_idle_add(on_sweep, this);
  show_progress();
  const auto& report = web_view_->hooks().download_finished;
  if (!report) return;
  try {
    report(outcome);
  } catch (const std::exception& error) {
    log_line(std::string("download report failed: ") + error.what());
  } catch (...) {
    log_line("download report failed");
  }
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
