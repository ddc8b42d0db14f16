// The main window's web view as the portable parts see it: a WebKitWebView
// with its hooks, usable from any thread through the UI dispatcher.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/linux/glib_ptr.h"
#include "host/web_view.h"

namespace zentario::host::linux {

class GtkWebView final : public WebView, public std::enable_shared_from_this<GtkWebView> {
 public:
  // application_address: the window's first address, whose origin alone may
  // be granted permissions.
  GtkWebView(std::string label, WebViewHooks hooks, std::string application_address = {});
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  // Runs in the top-level document shown now; dropped when another document
  // is committed before the script's turn comes.
  void run_script(std::string script) override;
  bool alive() const override { return alive_.load(); }

  // UI thread only. Binds the engine's view; the binding ends by itself when
  // the view is destroyed (the page's close request or the window's end).
  // `slow_first_load`: how long the first load may go without an answer
  // before the window says it is still trying.
  void attach(WebKitWebView* view, std::chrono::milliseconds slow_first_load);
  WebKitWebView* view() const { return view_; }
  // What the window holds in the view's place (the view inside the overlay
  // the window's own recovery message shows on); valid once attached.
  GtkWidget* frame() const { return frame_; }
  const WebViewHooks& hooks() const { return hooks_; }

  // UI thread only. The script context in which answers to the page's relays
  // are made, created the first time one is needed.
  JSCContext* reply_context();

  // The GtkWebView a WebKitWebView was attached to, or nullptr.
  static GtkWebView* from_view(WebKitWebView* view);

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  std::string label_;
  WebViewHooks hooks_;
  std::string application_address_;
  WebKitWebView* view_ = nullptr;  // not owned: the window's widget tree owns it
  GtkWidget* frame_ = nullptr;     // the same
  std::atomic<bool> alive_{false};
  std::atomic<std::uint64_t> document_{0};  // counts committed top-level documents
  glib::ObjectPtr<JSCContext> reply_context_;
};

}  // namespace zentario::host::linux
