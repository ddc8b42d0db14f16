// What the portable parts of the program see of the engine host: a web view
// they can run scripts in and answer custom-scheme requests for, from any
// thread. The platform layers (host/linux, host/windows) implement it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/download.h"
#include "url/url.h"

namespace zentario::host {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Runs work on the user-interface thread. post() may be called from any thread.
class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  virtual void post(std::function<void()> work) = 0;
};

// The handle that commands and channels keep. All members are thread-safe;
// run_script posts to the user-interface thread and does nothing once the
// view is gone.
class WebView {
 public:
  virtual ~WebView() = default;
  virtual const std::string& label() const = 0;         // "main"
  virtual const std::string& window_label() const = 0;  // "main"
  virtual void run_script(std::string script) = 0;      // top-level document
  virtual bool alive() const = 0;
};

// The largest scheme request body the engine host reads; a larger one is
// answered 413 with a plain-text reason before it is read in full.
inline constexpr std::size_t kMaxRequestBodyBytes = std::size_t{32} << 20;

// One request to a custom scheme of the page ("ipc"), taken out of the network.
struct SchemeRequest {
  std::string method;  // "POST", "OPTIONS", ...
  std::string uri;     // as the engine gives it, percent-encoding kept
  Headers headers;     // names as sent; compare case-insensitively
  std::string body;    // bytes
  std::string webview_label;
};

struct SchemeResponse {
  int status = 200;
  Headers headers;
  std::string body;
};

// Answers one scheme request exactly once, from any thread.
using SchemeResponder = std::function<void(SchemeResponse)>;

enum class NavigationDecision { Allow, Cancel };

// The navigation policy's answer. Deciding has no side effects, so an engine
// host may ask again at a later stage of the same navigation; hand_off, when
// not empty, is the address to give to the external opener once the host has
// cancelled the navigation (through WebViewHooks::hand_off).
struct NavigationVerdict {
  NavigationDecision decision = NavigationDecision::Allow;
  std::string hand_off;
};

// One entry of the page-script list (installed in every frame at document start).
struct PageScript {
  std::string source;
  bool main_frame_only = false;  // carried, but every entry goes to every frame
};

enum class DragEventKind { Entered, Over, Dropped, Left };

struct DragEvent {
  DragEventKind kind;
  std::vector<std::string> paths;  // Entered, Dropped
  double x = 0;
  double y = 0;
};

// The way back to the frame that posted a page message, for an engine whose
// own script runs reach only the top document. Takes the one answer as JSON,
// which the host's page script applies in that frame:
//   {"callback": id, "value": v}      runs the page's callback `id` with v;
//   {"callback": id, "bytes": [...]}  with an ArrayBuffer of those bytes;
//   {"console": text}                 writes text to the frame's console.
// Called at most once, from any thread; dropped unanswered, nothing reaches
// the page.
using PageReply = std::function<void(std::string answer)>;

// The hooks a window gives its web view (main window: all present).
struct WebViewHooks {
  // Top-level navigations whose address parses; unparsable ones are allowed.
  std::function<NavigationVerdict(const url::Url& target)> navigation;
  // Opens a verdict's hand_off address outside the window; failures are dropped.
  std::function<void(const std::string& target)> hand_off;
  // Requests to the named custom scheme ("ipc").
  std::function<void(std::shared_ptr<WebView> view, SchemeRequest request, SchemeResponder respond)>
      ipc_scheme;
  // Texts posted through the page's `ipc.postMessage`, with the address of the
  // frame that really sent them (not the top document's). reply is empty where
  // only the top document can post; answers then run as scripts in the view.
  std::function<void(std::shared_ptr<WebView> view, std::string text, url::Url sender,
                     PageReply reply)>
      page_message;
  // A new top-level document was committed in the view (a navigation or a
  // reload, not a change within the document), on the user-interface thread,
  // before any script of that document can reach the host.
  std::function<void(std::shared_ptr<WebView> view)> document_started;
  // The verdict for an address the user asked to see in a new window (the
  // right-click menu's "Open Link in New Window" and its image and media
  // kin); pure, as `navigation` is. The window has one page: the host gives
  // the verdict's hand-off address to `hand_off` when the user picks the
  // item, and leaves out items whose verdict hands nothing on, and all of
  // them when this hook is absent.
  std::function<NavigationVerdict(const std::string& address)> new_window;
  // File drops over the view, reported as window drag events.
  std::function<void(const DragEvent&)> drag;
  // A download of the view started writing to the destination the user
  // chose, on the user-interface thread. Linux only, as the next one.
  std::function<void(const RunningDownload&)> download_started;
  // A download of the view ended (saved, failed or cancelled by the user), on
  // the user-interface thread. Linux only; Windows leaves downloads to the
  // engine's own interface.
  std::function<void(const DownloadOutcome&)> download_finished;
};

}  // namespace zentario::host
