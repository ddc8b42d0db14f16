// The main window's downloads: each one asks where to save it with the
// desktop's file chooser (starting in the user's Downloads folder, the offered
// name made safe), asks before it takes the place of anything already there
// (a link is named as a link, and replaced itself, never what it points to),
// shows its progress in the window title and reports its start (with a way to
// cancel it) and its end through the view's download_started and
// download_finished hooks. Cancelling the chooser cancels the download.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/linux/glib_ptr.h"
#include "host/linux/web_view.h"

namespace zentario::host::linux {

class WebKitDownloads {
 public:
  // Takes the context's downloads that belong to `web_view` (or to no view)
  // until destroyed; `window` parents the chooser and carries the progress.
  // Both must outlive this object.
  WebKitDownloads(WebKitWebContext* context, GtkWindow* window, GtkWebView* web_view);
  // Downloads still running are cancelled without a report.
  ~WebKitDownloads();
  WebKitDownloads(const WebKitDownloads&) = delete;
  WebKitDownloads& operator=(const WebKitDownloads&) = delete;

  struct Transfer;

 private:
  static void on_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean on_sweep(gpointer self);

  void ask_destination(Transfer& transfer, const std::string& folder);
  void check_destination(Transfer& transfer);
  void start(Transfer& transfer);
  void cancel(std::uint64_t id);
  void finish(Transfer& transfer);
  void show_progress();

  glib::ObjectPtr<WebKitWebContext> context_;
  gulong started_handler_ = 0;
  GtkWindow* window_;
  GtkWebView* web_view_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::uint64_t next_id_ = 1;
  guint sweep_source_ = 0;   // removes finished transfers outside their signals
  std::string base_title_;   // the title without progress
  std::string shown_title_;  // the title as last set here
  // Cancel functions handed out hold this flag, not the object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zentario::host::linux
