/*
 * Lays a full-cover panel over a web view, with an icon, a title, a reason and one button, and
 * removes it again. The constructor moves the view into a GtkOverlay whose reference this object
 * holds. show builds a fresh panel as an overlay child, and hide destroys it, giving the focus
 * back to the view if the panel had it. The button runs pressed_. Handlers keyed on `this` keep
 * panel_ in step with the widgets: a destroyed panel clears panel_, and removing the view destroys
 * the overlay.
 */
#include "host/linux/recovery_message.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "zentario_host_embedded.h"

namespace zentario::host::linux {
namespace {

constexpr int kIconSize = 40;

GtkWidget* program_icon() {
  auto loader = glib::adopt(gdk_pixbuf_loader_new());
  const std::string_view png = embedded::recovery_icon_png;
  const bool read =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(),
                              nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
  // The loader still owns this pixbuf, so it is used only while `loader` lives.
  GdkPixbuf* icon = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  // A PNG that fails to load gives an empty image, and the rest of the layout is unchanged.
  if (icon == nullptr) return gtk_image_new();
  // The icon is scaled to exactly 40×40 whatever its source size, without keeping its aspect
  // ratio.
  auto scaled =
      glib::adopt(gdk_pixbuf_scale_simple(icon, kIconSize, kIconSize, GDK_INTERP_BILINEAR));
  return gtk_image_new_from_pixbuf(scaled.get());
}

GtkWidget* text_label(const std::string& text, bool title) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // Lines wrap at about 48 characters, so the text stays in a narrow column in a wide window.
  gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
  if (title) {
    glib::Owned<PangoAttrList, pango_attr_list_unref> attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    // Title text is bold and one and a half times the normal size.
    pango_attr_list_insert(attributes.get(), pango_attr_scale_new(1.5));
    gtk_label_set_attributes(GTK_LABEL(label), attributes.get());
  }
  return label;
}

// The built-in page's layout: the product's name and icon, the title, the
// reason and one button, on the theme's background so the view is hidden.
GtkWidget* make_panel(const FailureText& text, GtkWidget** button) {
  GtkWidget* panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(panel), GTK_STYLE_CLASS_BACKGROUND);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_halign(column, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(column, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(column, 24);
  gtk_widget_set_margin_end(column, 24);
  gtk_box_pack_start(GTK_BOX(panel), column, TRUE, TRUE, 0);

  GtkWidget* brand = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_halign(brand, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_bottom(brand, 18);
  gtk_box_pack_start(GTK_BOX(brand), program_icon(), FALSE, FALSE, 0);
  GtkWidget* name = text_label("ZENTARIO AI", false);
  glib::Owned<PangoAttrList, pango_attr_list_unref> bold(pango_attr_list_new());
  pango_attr_list_insert(bold.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(name), bold.get());
  gtk_box_pack_start(GTK_BOX(brand), name, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), brand, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(column), text_label(text.title, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), text_label(text.reason, false), FALSE, FALSE, 0);
  *button = gtk_button_new_with_label(text.button.c_str());
  gtk_widget_set_halign(*button, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(*button, 10);
  gtk_box_pack_start(GTK_BOX(column), *button, FALSE, FALSE, 0);
  return panel;
}

}  // namespace

RecoveryMessage::RecoveryMessage(WebKitWebView* view, std::function<void()> pressed)
    : view_(view),
      overlay_(glib::adopt(GTK_WIDGET(g_object_ref_sink(gtk_overlay_new())))),
      pressed_(std::move(pressed)) {
  // The view must have no parent yet; from here on, the overlay is what a caller puts into the
  // window.
  gtk_container_add(GTK_CONTAINER(overlay_.get()), GTK_WIDGET(view));
  gtk_widget_show(overlay_.get());
  // Connected after the default handler, so the child is already out of the overlay when
  // on_removed runs.
  g_signal_connect_after(overlay_.get(), "remove", G_CALLBACK(guarded<on_removed>), this);
}

// Nothing the panel or the overlay does may reach this object once it has gone.
RecoveryMessage::~RecoveryMessage() {
  g_signal_handlers_disconnect_by_data(overlay_.get(), this);
  // Cleared before the destroy, and its handlers are disconnected, so on_panel_destroyed cannot
  // write into this object while it is going.
  GtkWidget* panel = std::exchange(panel_, nullptr);
  if (panel == nullptr) return;
  g_signal_handlers_disconnect_by_data(panel, this);
  gtk_widget_destroy(panel);
}

void RecoveryMessage::show(const FailureText& text) {
  // Any panel already shown is removed first, so calling show twice leaves one panel.
  hide();
  GtkWidget* button = nullptr;
  panel_ = make_panel(text, &button);
  g_signal_connect(panel_, "destroy", G_CALLBACK(guarded<on_panel_destroyed>), this);
  g_signal_connect(button, "clicked", G_CALLBACK(guarded<on_clicked>), this);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), panel_);
  gtk_widget_show_all(panel_);
  // The button takes the focus so that Enter or Space presses it.
  gtk_widget_grab_focus(button);
}

void RecoveryMessage::hide() {
  GtkWidget* panel = std::exchange(panel_, nullptr);
  if (panel == nullptr) return;
  g_signal_handlers_disconnect_by_data(panel, this);
  // The page gets the keyboard back when the message had it.
  GtkWidget* toplevel = gtk_widget_get_toplevel(panel);
  // The focus is checked before the destroy, while the panel is still in the window.
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  const bool had_focus = focus != nullptr && gtk_widget_is_ancestor(focus, panel);
  gtk_widget_destroy(panel);
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void RecoveryMessage::on_clicked(GtkButton* /*button*/, gpointer self) {
  auto* message = static_cast<RecoveryMessage*>(self);
  if (message->pressed_) message->pressed_();
}

// The view went (the page closed its window): the window is left empty, as
// it would be without the overlay.
void RecoveryMessage::on_removed(GtkContainer* overlay, GtkWidget* child, gpointer self) {
  // Only the view's removal closes the overlay; removing the panel is ignored.
  if (child == GTK_WIDGET(static_cast<RecoveryMessage*>(self)->view_))
    gtk_widget_destroy(GTK_WIDGET(overlay));
}

// The window is going: the panel went with it.
void RecoveryMessage::on_panel_destroyed(GtkWidget* /*panel*/, gpointer self) {
  static_cast<RecoveryMessage*>(self)->panel_ = nullptr;
}

}  // namespace zentario::host::linux
