/*
 * Puts a search bar over the page content and drives the web view's find controller from it. Text
 * changes start a new search. Next and previous, from F3, Enter, the entry's match signals or the
 * buttons, step through the matches. The controller's found and not-found signals fill the match
 * count. Turning search mode off ends the search and gives focus back to the page. Weak pointers
 * set the widget and view fields to null when those objects are destroyed; each method checks for
 * that, and the destructor disconnects only from objects still alive.
 */
#include "host/linux/find_bar.h"

#include <string>

#include "base/failure.h"

namespace zentario::host::linux {

namespace {

// Matches counted and highlighted at most; more are reported as "more than".
constexpr guint kMaxMatches = 1000;

// When the widget is destroyed, GObject sets the pointed-to field to null, which the null checks
// below rely on.
void watch(GtkWidget** widget) {
  g_object_add_weak_pointer(G_OBJECT(*widget), reinterpret_cast<gpointer*>(widget));
}

void unwatch(GtkWidget** widget, gpointer self) {
  // A widget already destroyed has neither handlers nor a weak pointer left to remove.
  if (*widget == nullptr) return;
  g_signal_handlers_disconnect_by_data(*widget, self);
  // Without this, GObject would later write null into a field of an already deleted FindBar.
  g_object_remove_weak_pointer(G_OBJECT(*widget), reinterpret_cast<gpointer*>(widget));
}

GtkWidget* icon_button(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  // Clicking a button leaves keyboard focus in the entry, so typing and Enter keep working.
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* view, GtkWidget* content) : view_(view) {
  overlay_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay_), content);

  entry_ = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 30);
  count_ = gtk_label_new(nullptr);
  gtk_label_set_width_chars(GTK_LABEL(count_), 10);
  previous_ = icon_button("go-up-symbolic", "Previous match (Shift+F3)");
  next_ = icon_button("go-down-symbolic", "Next match (F3)");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), previous_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), count_, FALSE, FALSE, 0);

  bar_ = gtk_search_bar_new();
  gtk_container_add(GTK_CONTAINER(bar_), row);
  // Connecting the entry lets the search bar handle the entry's keys, such as Escape closing it.
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(entry_));
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), TRUE);
  // Over the page, not above it: the page keeps its size and scroll position.
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), bar_);
  gtk_widget_show_all(overlay_);

  // Each widget field listed by widgets() is watched, so a destroyed widget reads as null.
  for (GtkWidget** widget : widgets()) watch(widget);
  // The view can be destroyed before this object; the weak pointer turns every later call into a
  // no-op.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_connect(entry_, "search-changed", G_CALLBACK(guarded<on_search_changed>), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(guarded<on_activate>), this);
  g_signal_connect(entry_, "next-match", G_CALLBACK(guarded<on_next>), this);
  g_signal_connect(entry_, "previous-match", G_CALLBACK(guarded<on_previous>), this);
  g_signal_connect(next_, "clicked", G_CALLBACK(guarded<on_next>), this);
  g_signal_connect(previous_, "clicked", G_CALLBACK(guarded<on_previous>), this);
  g_signal_connect(bar_, "notify::search-mode-enabled", G_CALLBACK(guarded<on_mode>), this);
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_);
  g_signal_connect(controller, "found-text", G_CALLBACK(guarded<on_found>), this);
  g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(guarded<on_not_found>), this);
}

FindBar::~FindBar() {
  if (view_ != nullptr) {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(view_), this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  for (GtkWidget** widget : widgets()) unwatch(widget, this);
}

void FindBar::open() {
  // Does nothing once the bar or the view is gone.
  if (bar_ == nullptr || view_ == nullptr) return;
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_grab_focus(entry_);
  // Selecting all lets typing replace the previous search text.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::next() { step(true); }

void FindBar::previous() { step(false); }

void FindBar::step(bool forward) {
  if (entry_ == nullptr || view_ == nullptr) return;
  // With the bar hidden or the entry empty, a step opens the bar and searches again instead. For
  // example, F3 after closing with "foo" still entered brings the bar back with "foo" selected and
  // highlights its matches again.
  if (!gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_)) ||
      gtk_entry_get_text_length(GTK_ENTRY(entry_)) == 0) {
    open();
    search();
    return;
  }
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_);
  if (forward) {
    // Steps with the text and options of the last search call.
    webkit_find_controller_search_next(controller);
  } else {
    webkit_find_controller_search_previous(controller);
  }
}

void FindBar::search() {
  if (view_ == nullptr) return;
  WebKitFindController* controller = webkit_web_view_get_find_controller(view_);
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // An empty entry ends the search, which removes the highlights, and clears the count label.
  if (text == nullptr || *text == '\0') {
    webkit_find_controller_search_finish(controller);
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  // The result arrives later through found-text or failed-to-find-text, not from this call.
  webkit_find_controller_search(
      controller, text, WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND,
      kMaxMatches);
}

// Closed by Escape, its close button or the page going away: the highlights
// go, and the keyboard goes back to the page.
void FindBar::closed() {
  if (view_ == nullptr) return;
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_));
  // The count label may already be gone when the bar closes because the page is going away.
  if (count_ != nullptr) gtk_label_set_text(GTK_LABEL(count_), "");
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::show_count(guint matches) {
  if (count_ == nullptr) return;
  std::string text;
  // For example, 0 shows "No matches", 1 shows "1 match", 42 shows "42 matches" and any count
  // above 1000 shows "More than 1000 matches".
  if (matches == 0) {
    text = "No matches";
  } else if (matches == 1) {
    text = "1 match";
  } else if (matches > kMaxMatches) {
    text = "More than " + std::to_string(kMaxMatches) + " matches";
  } else {
    text = std::to_string(matches) + " matches";
  }
  gtk_label_set_text(GTK_LABEL(count_), text.c_str());
}

void FindBar::on_search_changed(GtkSearchEntry* /*entry*/, gpointer self) {
  static_cast<FindBar*>(self)->search();
}

// Enter finds the next match, Shift+Enter the one before.
void FindBar::on_activate(GtkEntry* /*entry*/, gpointer self) {
  GdkModifierType state{};
  // With no current event, the state is not read and the step goes forward.
  const bool shift = gtk_get_current_event_state(&state) && (state & GDK_SHIFT_MASK) != 0;
  if (shift) {
    static_cast<FindBar*>(self)->previous();
  } else {
    static_cast<FindBar*>(self)->next();
  }
}

void FindBar::on_next(GtkWidget* /*widget*/, gpointer self) { static_cast<FindBar*>(self)->next(); }

void FindBar::on_previous(GtkWidget* /*widget*/, gpointer self) {
  static_cast<FindBar*>(self)->previous();
}

void FindBar::on_mode(GObject* bar, GParamSpec* /*spec*/, gpointer self) {
  // The notification fires when search mode is turned on and when it is turned off; only turning
  // it off ends the search.
  if (!gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar))) static_cast<FindBar*>(self)->closed();
}

void FindBar::on_found(WebKitFindController* /*controller*/, guint matches, gpointer self) {
  static_cast<FindBar*>(self)->show_count(matches);
}

void FindBar::on_not_found(WebKitFindController* /*controller*/, gpointer self) {
  // A failed search shows the same "No matches" text as a count of zero.
  static_cast<FindBar*>(self)->show_count(0);
}

}  // namespace zentario::host::linux
