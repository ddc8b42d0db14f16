// Find in page: a search bar of the window's own over the top of the page,
// with the number of matches and next / previous; the engine's find
// controller highlights what it finds. Escape closes it and the page gets
// the keyboard back.
#pragma once

#include <webkit2/webkit2.h>

#include <array>

namespace zentario::host::linux {

class FindBar {
 public:
  // Puts `content` (the view, or what holds it) under the bar; container()
  // is what goes into the window.
  FindBar(WebKitWebView* view, GtkWidget* content);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* container() const { return overlay_; }
  // Shows the bar with the keyboard in its entry, the last text selected.
  void open();
  // The next or previous match; with nothing to look for yet, opens the bar.
  void next();
  void previous();

 private:
  void step(bool forward);
  void search();
  void closed();
  void show_count(guint matches);
  std::array<GtkWidget**, 6> widgets() {
    return {&overlay_, &bar_, &entry_, &count_, &next_, &previous_};
  }
  static void on_search_changed(GtkSearchEntry* entry, gpointer self);
  static void on_activate(GtkEntry* entry, gpointer self);
  static void on_next(GtkWidget* widget, gpointer self);
  static void on_previous(GtkWidget* widget, gpointer self);
  static void on_mode(GObject* bar, GParamSpec* spec, gpointer self);
  static void on_found(WebKitFindController* controller, guint matches, gpointer self);
  static void on_not_found(WebKitFindController* controller, gpointer self);

  // Each cleared by GTK when it is destroyed with the window.
  GtkWidget* overlay_ = nullptr;
  GtkWidget* bar_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* count_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* previous_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace zentario::host::linux
