// The right-click menu of the Linux window under Xvfb with the real
// WebKitGTK: each item the engine shows for a link, an image, a text field
// and the page, opened with a real right click and picked from the shown
// menu; and spell checking with a real dictionary.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/engine_host.h"
#include "host/linux/native_window.h"
#include "support/pump_until.h"
#include "test_server.h"
#include "x11_window.h"

namespace host = zentario::host;
namespace url = zentario::url;

namespace {

// Host name of the page under test; "other.localhost" on the same server gives the second link a
// foreign origin.
constexpr char kApp[] = "app.localhost";

namespace glib = zentario::glib;
using zentario::testing::pump_until;

// One menu entry as the engine built it, captured by on_menu before GTK shows the menu; separators
// are not recorded.
struct Item {
  WebKitContextMenuAction action;
  std::string label;  // with the engine's mnemonic underscore
};

// Elements at fixed places of the page, in CSS pixels from the top left.
constexpr int kLinkX = 20, kLinkY = 20;
// The second link is placed at top 60, so y 70 falls on its 24px text.
constexpr int kOtherLinkX = 20, kOtherLinkY = 70;
// The image box is 60x60 at left 10, top 110, so (20, 130) lies inside it.
constexpr int kImageX = 20, kImageY = 130;
// The data: image sits at left 110, so x 120 hits it at the same height.
constexpr int kDataImageX = 120, kDataImageY = 130;
// The textarea starts at left 10, top 240, so (30, 260) falls on its first word.
constexpr int kFieldX = 30, kFieldY = 260;  // on "wrold"
// Below and beside every placed element of the 800x700 window, so the page's own menu appears.
constexpr int kEmptyX = 600, kEmptyY = 600;

// Places every element absolutely so the click constants hit it whatever the layout. The
// textarea's first word is misspelt, and the closing script posts "loaded " plus the path, which
// open() and the navigation checks wait for.
std::string test_page(const std::string& other_origin) {
  return "<!doctype html><html><body style='margin:0'>"
         "<a id=link href='/next.html' style='position:absolute;left:10px;top:10px;"
         "font-size:24px'>next</a>"
         "<a id=other href='" +
         other_origin +
         "/away.html' style='position:absolute;left:10px;top:60px;font-size:24px'>away</a>"
         "<img id=image src='/picture.svg' style='position:absolute;left:10px;top:110px'>"
         "<img id=data src='data:image/svg+xml,%3Csvg xmlns=%22http://www.w3.org/2000/svg%22 "
         "width=%2260%22 height=%2260%22%3E%3Crect width=%2260%22 height=%2260%22/%3E%3C/svg%3E' "
         "style='position:absolute;left:110px;top:110px'>"
         "<textarea id=field spellcheck=true style='position:absolute;left:10px;top:240px;"
         "width:300px;height:60px;font:20px monospace'>wrold helo</textarea>"
         "<script>ipc.postMessage('loaded ' + location.pathname)</script>"
         "</body></html>";
}

// Served at /picture.svg; its 60x60 size matches the image box that the click points aim at.
constexpr char kPicture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='60'>"
    "<rect width='60' height='60' fill='red'/></svg>";

// Gives each test a distinct application identifier built from the test's name.
std::string application_identifier() {
  return std::string("test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class ContextMenuTest : public ::testing::Test {
 protected:
  // Releases the view before the engine that created it.
  void TearDown() override {
    view_.reset();
    engine_.reset();
  }

  std::string app(const std::string& path) const { return server_.origin(kApp) + path; }

  // Serves the three resources and opens the main window on the app's root. Its hooks record
  // hand-offs and page messages. It then connects on_menu and waits for "loaded /". Each test
  // calls it first, because it sets engine_, view_, window_ and web_view_. Passing false leaves
  // the new_window hook unset.
  void open(bool new_window_hook = true) {
    server_.page("/", test_page(server_.origin("other.localhost")));
    server_.page("/next.html", "<script>ipc.postMessage('loaded /next.html')</script>");
    server_.page("/picture.svg", kPicture);
    host::WindowOptions options;
    options.title = "ZENTARIO AI";
    options.width = 800;
    options.height = 700;
    options.address = app("/");
    options.hooks.navigation = [](const url::Url&) { return host::NavigationVerdict{}; };
    // Each address the window hands on is appended here; the new-window items are judged by what
    // arrives.
    options.hooks.hand_off = [this](const std::string& target) { hand_offs_.push_back(target); };
    if (new_window_hook) {
      options.hooks.new_window = [](const std::string& address) {
        // As the application's policy: only http(s) leaves, the rest nowhere.
        const bool leaves = address.rfind("http", 0) == 0;
        // Cancels with the address as target for http(s), e.g. app("/next.html"), which the tests
        // then expect in hand_offs_; any other address gets an empty target.
        return host::NavigationVerdict{host::NavigationDecision::Cancel, leaves ? address : ""};
      };
    }
    // Collects every posted text; wait_message and evaluate scan this list.
    options.hooks.page_message = [this](std::shared_ptr<host::WebView>, std::string text, url::Url,
                                        host::PageReply) { messages_.push_back(std::move(text)); };
    auto created = host::create_engine_host({application_identifier(), std::nullopt});
    ASSERT_TRUE(created.ok()) << created.error();
    engine_ = std::move(*created);
    auto view = engine_->open_main_window(std::move(options));
    ASSERT_TRUE(view.ok()) << view.error();
    view_ = *view;
    // The raw GTK window and WebKit view are needed for X clicks, signals and reading the view's
    // address.
    window_ = engine_->native_main_window()->window;
    web_view_ = WEBKIT_WEB_VIEW(engine_->native_main_window()->web_view);
    // After the window's own handler: the menu as it is shown.
    g_signal_connect_after(web_view_, "context-menu", G_CALLBACK(on_menu), this);
    ASSERT_TRUE(wait_message("loaded /"));
  }

  // Returns true once any collected message equals text exactly, pumping the main loop meanwhile.
  // messages_ is not cleared here, so a message received earlier satisfies the wait at once.
  bool wait_message(const std::string& text) {
    return pump_until([&] {
      for (const auto& message : messages_)
        if (message == text) return true;
      return false;
    });
  }

  // Connected after the window's handler, so items_ holds the menu that the window left, for
  // example without new-window items when no hook is set. Returning FALSE lets the menu be shown.
  static gboolean on_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                          gpointer self) {
    auto* test = static_cast<ContextMenuTest*>(self);
    test->items_.clear();
    for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;
         entry = entry->next) {
      auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
      if (webkit_context_menu_item_is_separator(item)) continue;
      // The label is reachable only through the deprecated GtkAction, so the warning is silenced
      // for these lines.
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      GtkAction* action = webkit_context_menu_item_get_action(item);
      const char* label = action != nullptr ? gtk_action_get_label(action) : nullptr;
      G_GNUC_END_IGNORE_DEPRECATIONS
      test->items_.push_back(
          {webkit_context_menu_item_get_stock_action(item), label != nullptr ? label : ""});
    }
    return FALSE;
  }

  // The shown menu, if any.
  static GtkMenu* shown_menu() {
    const glib::Owned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
    GtkMenu* found = nullptr;
    for (GList* entry = toplevels.get(); entry != nullptr; entry = entry->next) {
      GtkWidget* toplevel = GTK_WIDGET(entry->data);
      // A GTK3 popup menu lives in its own toplevel window, with the menu as that window's child,
      // so the child is what is tested.
      GtkWidget* child = GTK_IS_BIN(toplevel) ? gtk_bin_get_child(GTK_BIN(toplevel)) : nullptr;
      if (gtk_widget_get_mapped(toplevel) && child != nullptr && GTK_IS_MENU(child))
        found = GTK_MENU(child);
    }
    // The last mapped match, or nullptr; right_click and close_menu treat nullptr as "no menu
    // shown".
    return found;
  }

  // A real right click at (x, y) of the page; the items of the menu it shows.
  std::vector<Item> right_click(int x, int y) {
    // Closes an earlier menu first so that shown_menu cannot return the stale one, and empties
    // items_ so that only this click's menu is returned.
    close_menu();
    items_.clear();
    // 3 is the right mouse button in X.
    EXPECT_TRUE(click_x11_window(window_, x, y, 3));
    EXPECT_TRUE(pump_until([] { return shown_menu() != nullptr; }));
    return items_;
  }

  // Reduces the items to their actions, for comparison against an expected order.
  static std::vector<WebKitContextMenuAction> actions(const std::vector<Item>& items) {
    std::vector<WebKitContextMenuAction> found;
    for (const auto& item : items) found.push_back(item.action);
    return found;
  }

  // Picks the shown menu's item (or a submenu's) labelled `label`, as a click would.
  bool pick(const std::string& label, GtkMenu* menu = nullptr) {
    // Searches depth-first. A label must match exactly, mnemonic underscore included. The first
    // match is activated and the search stops; otherwise each submenu is searched in turn. The
    // result is false when no menu is shown or nothing matches.
    if (menu == nullptr) menu = shown_menu();
    if (menu == nullptr) return false;
    const glib::Owned<GList, g_list_free> children(gtk_container_get_children(GTK_CONTAINER(menu)));
    bool picked = false;
    for (GList* entry = children.get(); entry != nullptr && !picked; entry = entry->next) {
      if (!GTK_IS_MENU_ITEM(entry->data)) continue;
      GtkMenuItem* item = GTK_MENU_ITEM(entry->data);
      const char* text = gtk_menu_item_get_label(item);
      if (text != nullptr && label == text) {
        // A disabled item could not be clicked by a user, so picking one records a failure.
        EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(item))) << label;
        // TRUE closes the menu after activation, as a real click does.
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(item), TRUE);
        picked = true;
      } else if (GtkWidget* submenu = gtk_menu_item_get_submenu(item)) {
        // Reached, for example, for the right-to-left mark item, which lies in a submenu.
        picked = pick(label, GTK_MENU(submenu));
      }
    }
    return picked;
  }

  // Looks only at top-level items of the shown menu. It returns false both when the label is
  // absent and when the item is disabled.
  bool sensitive(const std::string& label) {
    GtkMenu* menu = shown_menu();
    const glib::Owned<GList, g_list_free> children(gtk_container_get_children(GTK_CONTAINER(menu)));
    bool found = false;
    for (GList* entry = children.get(); entry != nullptr; entry = entry->next) {
      const char* text = GTK_IS_MENU_ITEM(entry->data)
                             ? gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data))
                             : nullptr;
      if (text != nullptr && label == text)
        found = gtk_widget_is_sensitive(GTK_WIDGET(entry->data));
    }
    return found;
  }

  // The wait's result is ignored, so a menu that stays open does not fail here.
  void close_menu() {
    if (GtkMenu* menu = shown_menu()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    pump_until([] { return shown_menu() == nullptr; });
  }

  // The text the page's script gives back, through the page messages.
  std::string evaluate(const std::string& expression) {
    static int serial = 0;
    // A fresh serial tags each call, e.g. "value3 ", so an answer to an earlier call cannot be
    // taken for this one.
    const std::string tag = "value" + std::to_string(++serial) + " ";
    // Clearing also drops earlier load messages, so wait_message after evaluate needs a new
    // message.
    messages_.clear();
    // The expression is pasted into the script text unchanged and string-concatenated onto the
    // tag.
    view_->run_script("ipc.postMessage('" + tag + "' + (" + expression + "))");
    std::optional<std::string> found;
    pump_until([&] {
      for (const auto& message : messages_)
        if (message.rfind(tag, 0) == 0) found = message.substr(tag.size());
      return found.has_value();
    });
    // "(no answer)" is returned when pump_until gives up without a tagged message.
    return found.value_or("(no answer)");
  }

  // Until the clipboard holds `expected` (the engine copies asynchronously).
  static bool clipboard_becomes(const std::string& expected) {
    // Re-reads the clipboard on each pump, because the copied text may arrive after the pick.
    return pump_until([&] { return clipboard_text() == expected; });
  }

  static std::string clipboard_text() {
    std::string text;
    bool done = false;
    // The request is asynchronous; the callback fills text and sets done, and the pump below waits
    // for that.
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        +[](GtkClipboard*, const gchar* got, gpointer data) {
          auto* out = static_cast<std::pair<std::string*, bool*>*>(data);
          *out->first = got != nullptr ? got : "";
          *out->second = true;
        },
        new std::pair<std::string*, bool*>(&text, &done));
    pump_until([&] { return done; });
    return text;
  }

  // A visible dialog of the given type among the toplevels.
  template <typename Check>
  static GtkWidget* dialog_where(Check check) {
    // Returns the last visible toplevel for which check holds, or nullptr; the tests use it to
    // find the file chooser.
    const glib::Owned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
    GtkWidget* found = nullptr;
    for (GList* entry = toplevels.get(); entry != nullptr; entry = entry->next) {
      if (gtk_widget_get_visible(GTK_WIDGET(entry->data)) && check(entry->data))
        found = GTK_WIDGET(entry->data);
    }
    return found;
  }

  // origin(host) gives this server's address under a given host name.
  TestServer server_;
  std::unique_ptr<host::EngineHost> engine_;
  std::shared_ptr<host::WebView> view_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  // Every page message since the last clear by evaluate or a test.
  std::vector<std::string> messages_;
  std::vector<std::string> hand_offs_;
  // Filled by on_menu for each menu and emptied by right_click before its click.
  std::vector<Item> items_;
};

// Uses the link items in turn: new window on the same-origin link, copy address on the
// cross-origin link, download with its chooser cancelled, then open in place.
TEST_F(ContextMenuTest, LinkItemsEachDoWhatTheySay) {
  open();
  const auto items = right_click(kLinkX, kLinkY);
  EXPECT_EQ(actions(items),
            (std::vector<WebKitContextMenuAction>{
                WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_CUSTOM,
                WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD}));
  // Guards the index below, which the EXPECT above would not stop from reading past a shorter
  // list.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].label, "Open Link in New _Window");  // the engine's own label

  // In a new window: where a link asking for one goes, the application's own too.
  ASSERT_TRUE(pick(items[1].label));
  ASSERT_TRUE(pump_until([&] { return !hand_offs_.empty(); }));
  // Exactly one hand-off, carrying the absolute address of the relative href.
  EXPECT_EQ(hand_offs_, std::vector<std::string>{app("/next.html")});

  right_click(kOtherLinkX, kOtherLinkY);
  ASSERT_TRUE(pick("Copy Link Loc_ation"));
  // The copied text is the cross-origin link's full address.
  EXPECT_TRUE(clipboard_becomes(server_.origin("other.localhost") + "/away.html"));

  // Download: the engine starts it, and the window's download handling asks where.
  right_click(kLinkX, kLinkY);
  ASSERT_TRUE(pick("_Download Linked File"));
  GtkWidget* chooser = nullptr;
  ASSERT_TRUE(pump_until([&] {
    return (chooser = dialog_where([](gpointer w) { return GTK_IS_FILE_CHOOSER(w); })) != nullptr;
  }));
  // Answered with Cancel so no dialog stays open.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);

  right_click(kLinkX, kLinkY);
  ASSERT_TRUE(pick("_Open Link"));
  // The load script on /next.html posts this text when the page opens in the same view.
  EXPECT_TRUE(wait_message("loaded /next.html"));
}

// Follows the link pattern for the image: the custom first item hands off /picture.svg, then copy
// address, copy image and save-as follow. The data: image's menu lacks the custom item.
TEST_F(ContextMenuTest, ImageItemsEachDoWhatTheySay) {
  open();
  const auto items = right_click(kImageX, kImageY);
  EXPECT_EQ(actions(items), (std::vector<WebKitContextMenuAction>{
                                WEBKIT_CONTEXT_MENU_ACTION_CUSTOM,
                                WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
                                WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
                                WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD}));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].label, "Open _Image in New Window");
  ASSERT_TRUE(pick(items[0].label));
  ASSERT_TRUE(pump_until([&] { return !hand_offs_.empty(); }));
  // The image's relative src is handed on as an absolute address.
  EXPECT_EQ(hand_offs_, std::vector<std::string>{app("/picture.svg")});

  right_click(kImageX, kImageY);
  ASSERT_TRUE(pick("Copy Image _Address"));
  EXPECT_TRUE(clipboard_becomes(app("/picture.svg")));

  right_click(kImageX, kImageY);
  ASSERT_TRUE(pick("Cop_y Image"));
  // Copy Image puts image data on the clipboard, not text, so clipboard_text cannot check it.
  EXPECT_TRUE(pump_until([] {
    return gtk_clipboard_wait_is_image_available(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  }));

  right_click(kImageX, kImageY);
  ASSERT_TRUE(pick("Sa_ve Image As"));
  GtkWidget* chooser = nullptr;
  ASSERT_TRUE(pump_until([&] {
    return (chooser = dialog_where([](gpointer w) { return GTK_IS_FILE_CHOOSER(w); })) != nullptr;
  }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);

  // An image the window could not hand on (data:) has no such item.
  EXPECT_EQ(actions(right_click(kDataImageX, kDataImageY)),
            (std::vector<WebKitContextMenuAction>{
                WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
                WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
                WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD}));
  // Leaves no menu open when the test ends.
  close_menu();
}

// Without the hook, the custom new-window item is missing from both the link menu and the image
// menu, whose first item is then the download.
TEST_F(ContextMenuTest, WithoutANewWindowHookTheNewWindowItemsAreLeftOut) {
  open(false);
  EXPECT_EQ(
      actions(right_click(kLinkX, kLinkY)),
      (std::vector<WebKitContextMenuAction>{WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
                                            WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                                            WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD}));
  EXPECT_EQ(actions(right_click(kImageX, kImageY)).front(),
            WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK);
  close_menu();
}

// Navigates once so that Back has a target, checks the page menu's four items and their state,
// then uses Back, Forward and Reload.
TEST_F(ContextMenuTest, PageItemsGoBackForwardAndReload) {
  open();
  view_->run_script("location.href = '/next.html'");
  ASSERT_TRUE(wait_message("loaded /next.html"));
  EXPECT_EQ(actions(right_click(kEmptyX, kEmptyY)),
            (std::vector<WebKitContextMenuAction>{
                WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD}));
  // Nothing loads now: there is nothing to stop, and nothing ahead yet.
  EXPECT_FALSE(sensitive("_Stop"));
  // Nothing lies ahead in history yet, so Forward must be disabled.
  EXPECT_FALSE(sensitive("_Forward"));
  // Back and forward may come from the engine's page cache, without running
  // the page's scripts again: the view's address says where it is.
  const auto shown = [this] { return std::string(webkit_web_view_get_uri(web_view_)); };
  ASSERT_TRUE(pick("_Back"));
  ASSERT_TRUE(pump_until([&] { return shown() == app("/"); }));
  right_click(kEmptyX, kEmptyY);
  ASSERT_TRUE(pick("_Forward"));
  ASSERT_TRUE(pump_until([&] { return shown() == app("/next.html"); }));
  // Cleared so that the earlier "loaded /next.html" cannot satisfy the wait after Reload.
  messages_.clear();
  right_click(kEmptyX, kEmptyY);
  ASSERT_TRUE(pick("_Reload"));
  EXPECT_TRUE(wait_message("loaded /next.html"));
}

// A misspelt word in a text field: the dictionary's suggestions, replacing
// the word; the field's editing items; learning a word.
TEST_F(ContextMenuTest, TextFieldItemsAndSpelling) {
  open();
  view_->run_script("document.getElementById('field').focus()");
  auto items = right_click(kFieldX, kFieldY);
  ASSERT_FALSE(items.empty());
  // The first item is the dictionary's first guess for "wrold", labelled with the word itself.
  EXPECT_EQ(items.front().action, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS);
  EXPECT_EQ(items.front().label, "world");
  const auto shown = actions(items);
  // Only the presence of these actions is checked, not their order.
  for (auto action :
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_DELETE,
        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
        WEBKIT_CONTEXT_MENU_ACTION_UNICODE, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), action), shown.end()) << action;
  }
  ASSERT_TRUE(pick("world"));
  // Only the misspelt word is replaced, so "wrold helo" becomes "world helo".
  ASSERT_TRUE(pump_until([&] { return evaluate("field.value") == "world helo"; }));

  // Learning needs the word selected (a right click does not select on Linux).
  view_->run_script("field.focus(); field.setSelectionRange(6, 10)");
  // Reading selectionEnd back confirms the selection before the click.
  ASSERT_EQ(evaluate("field.selectionEnd"), "10");
  // Aimed further right, at the second word.
  right_click(kFieldX + 80, kFieldY);
  ASSERT_TRUE(pick("_Learn Spelling"));
  view_->run_script("field.focus(); field.setSelectionRange(6, 10)");
  ASSERT_EQ(evaluate("field.selectionEnd"), "10");
  items = right_click(kFieldX + 80, kFieldY);
  // No guess for the selected word shows that "helo" is now accepted.
  EXPECT_EQ(std::count_if(items.begin(), items.end(),
                          [](const Item& i) {
                            return i.action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS;
                          }),
            0);

  // Select All, Copy, Delete, Paste, Cut, and a control character.
  ASSERT_TRUE(pick("Select _All"));
  right_click(kFieldX, kFieldY);
  ASSERT_TRUE(pick("_Copy"));
  // With everything selected, Copy yields the whole text.
  EXPECT_TRUE(clipboard_becomes("world helo"));
  right_click(kFieldX, kFieldY);
  ASSERT_TRUE(pick("_Delete"));
  // Brackets make an empty value show as "[]" rather than as an empty answer.
  ASSERT_TRUE(pump_until([&] { return evaluate("'[' + field.value + ']'") == "[]"; }));
  right_click(kFieldX, kFieldY);
  ASSERT_TRUE(pick("_Paste"));
  ASSERT_TRUE(pump_until([&] { return evaluate("field.value") == "world helo"; }));
  // Offsets 0 to 5 select "world", so Cut leaves " helo".
  view_->run_script("field.focus(); field.setSelectionRange(0, 5)");
  ASSERT_EQ(evaluate("field.selectionEnd"), "5");
  right_click(kFieldX, kFieldY);
  ASSERT_TRUE(pick("Cu_t"));
  ASSERT_TRUE(pump_until([&] { return evaluate("field.value") == " helo"; }));
  right_click(kFieldX, kFieldY);
  // The page then reports whether the value contains U+200F.
  ASSERT_TRUE(pick("RLM _Right-to-left mark"));
  ASSERT_TRUE(pump_until([&] { return evaluate("field.value.includes('\\u200f')") == "true"; }));

  // The emoji chooser opens over the field.
  right_click(kFieldX, kFieldY);
  ASSERT_TRUE(pick("Insert _Emoji"));
  // The chooser is a popover over the view, with the keyboard in it.
  EXPECT_TRUE(pump_until([&] {
    // Passes once the window's focus widget is visible inside a popover.
    GtkWidget* focus = gtk_window_get_focus(window_);
    return focus != nullptr && gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER) != nullptr &&
           gtk_widget_is_visible(focus);
  }));
}

}  // namespace

// Prepares the environment before gtest and any engine start, runs all tests, then deletes the
// temporary tree and returns the tests' status.
int main(int argc, char** argv) {
  // A home of the test's own: profiles, and the personal word list that
  // "Learn Spelling" writes.
  const std::string root = std::filesystem::temp_directory_path() /
                           ("host-context-menu-test-" + std::to_string(getpid()));
  for (const char* name : {"data", "config", "cache"})
    std::filesystem::create_directories(std::filesystem::path(root) / name);
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  // Spelling in the test dictionary's language (hunspell-en-us).
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "en_US.UTF-8", 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  // The error_code overload does not throw, so a failed removal leaves the returned status
  // unchanged.
  std::filesystem::remove_all(root, ignored);
  return status;
}
