#include "host/windows/web_view.h"

#include <objbase.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "base/log.h"
#include "base/windows/com_object.h"
#include "base/windows/system_error.h"
#include "host/navigation_hand_off.h"
#include "host/recovery_page.h"
#include "host/windows/engine_creation.h"
#include "host/windows/engine_shortcuts.h"
#include "host/windows/engine_text.h"
#include "host/windows/load_failure.h"
#include "host/windows/scheme_requests.h"
#include "url/url.h"

namespace zentario::host::windows {
namespace {

using namespace webview2;

Expected<void> check(HRESULT result) {
  if (FAILED(result)) return make_error(webview_error(result));
  return {};
}

template <typename Interface, typename... Arguments, typename Function>
ComPtr<Interface> make_handler(Function function) {
  return ComPtr<Interface>::adopt(new zentario::windows::Handler<Interface, Arguments...>(
      std::function<HRESULT(Arguments...)>(function)));
}

}  // namespace

WindowsWebView::WindowsWebView(std::string label, WebViewHooks hooks,
                               WindowsUiDispatcher& dispatcher, const NativeWindow& window,
                               std::unique_ptr<NetworkWatch> network,
                               std::chrono::milliseconds slow_first_load)
    : label_(std::move(label)),
      hooks_(std::move(hooks)),
      dispatcher_(dispatcher),
      window_(window),
      recovery_(slow_first_load),
      network_(std::move(network)) {}

WindowsWebView::~WindowsWebView() { detach(); }

Expected<void> WindowsWebView::attach(ComPtr<ICoreWebView2Environment> environment,
                                      ComPtr<ICoreWebView2Controller> controller,
                                      const std::vector<std::wstring>& scripts) {
  environment_ = std::move(environment);
  controller_ = std::move(controller);
  if (auto got = check(controller_->get_CoreWebView2(view_.put())); !got) return got;
  if (!view_) return make_error(webview_error(E_POINTER));
  alive_ = true;
  if (auto applied = apply_settings(); !applied) return applied;
  if (auto connected = connect_events(); !connected) return connected;
  if (auto connected = connect_recovery(); !connected) return connected;
  if (auto connected = connect_shortcuts(); !connected) return connected;
  return install_scripts(scripts);
}

Expected<void> WindowsWebView::apply_settings() {
  ComPtr<ICoreWebView2Settings> settings;
  if (auto got = check(view_->get_Settings(settings.put())); !got) return got;
  if (!settings) return make_error(webview_error(E_POINTER));
  for (HRESULT result :
       {settings->put_IsStatusBarEnabled(FALSE), settings->put_AreDefaultContextMenusEnabled(TRUE),
        settings->put_AreDevToolsEnabled(FALSE), settings->put_IsZoomControlEnabled(FALSE),
        settings->put_IsScriptEnabled(TRUE)}) {
    if (auto applied = check(result); !applied) return applied;
  }
  return {};
}

Expected<void> WindowsWebView::connect_events() {
  std::weak_ptr<WindowsWebView> weak = weak_from_this();
  EventRegistrationToken token{};

  auto navigation = make_handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                 ICoreWebView2NavigationStartingEventArgs*>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        auto self = weak.lock();
        if (!self || args == nullptr) return S_OK;
        // A navigation cancelled here ends unsuccessful; that is no failure
        // to recover from.
        auto cancel = [&self, args] {
          args->put_Cancel(TRUE);
          UINT64 id = 0;
          if (SUCCEEDED(args->get_NavigationId(&id))) self->cancelled_.insert(id);
        };
        // A decision that fails refuses the navigation.
        try {
          LPWSTR uri = nullptr;
          if (FAILED(args->get_Uri(&uri))) return S_OK;
          const std::string address = take_engine_text(uri);
          // The built-in page's button.
          if (is_recovery_action(address)) {
            cancel();
            self->try_again();
            return S_OK;
          }
          cancel_refused_navigation(self->hooks_, address, cancel);
        } catch (...) {
          log_line("a navigation decision failed; the navigation is refused");
          args->put_Cancel(TRUE);
        }
        return S_OK;
      });
  if (auto added = check(view_->add_NavigationStarting(navigation.get(), &token)); !added)
    return added;

  // No new-window decision: every request is marked handled and no window
  // is supplied, so nothing opens and the page stays where it is.
  auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                 ICoreWebView2NewWindowRequestedEventArgs*>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        if (args != nullptr) args->put_Handled(TRUE);
        return S_OK;
      });
  if (auto added = check(view_->add_NewWindowRequested(new_window.get(), &token)); !added)
    return added;

  // The page asked to close its window: only the view's container goes; the
  // window stays, empty, until the user closes it. The container (and with it
  // the controller) goes once the engine's handler has returned, not inside it.
  auto close =
      make_handler<ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>(
          [weak](ICoreWebView2*, IUnknown*) {
            auto self = weak.lock();
            if (!self || !self->controller_) return S_OK;
            HWND container = nullptr;
            if (FAILED(self->controller_->get_ParentWindow(&container)) || container == nullptr) {
              return S_OK;
            }
            self->dispatcher_.post([container] {
              if (IsWindow(container)) DestroyWindow(container);
            });
            return S_OK;
          });
  if (auto added = check(view_->add_WindowCloseRequested(close.get(), &token)); !added)
    return added;

  // The engine raises this once per new top-level document (a navigation, a
  // reload, the built-in page), before the document's scripts run, and not
  // for changes within a document.
  auto loading = make_handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                              ICoreWebView2ContentLoadingEventArgs*>(
      [weak](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        auto self = weak.lock();
        if (!self) return S_OK;
        ++self->document_;
        // A document is the load's answer: no "still trying" for it.
        self->recovery_.answered();
        if (self->hooks_.document_started) self->hooks_.document_started(self);
        return S_OK;
      });
  if (auto added = check(view_->add_ContentLoading(loading.get(), &token)); !added) return added;

  auto message = make_handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                              ICoreWebView2WebMessageReceivedEventArgs*>(
      [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        auto self = weak.lock();
        if (!self || args == nullptr || !self->hooks_.page_message) return S_OK;
        // A message whose handling fails is dropped.
        try {
          LPWSTR source = nullptr;
          if (FAILED(args->get_Source(&source))) return S_OK;
          std::optional<url::Url> sender = url::Url::parse(take_engine_text(source));
          // Only texts are messages; anything else the page posts is dropped.
          LPWSTR text = nullptr;
          if (FAILED(args->TryGetWebMessageAsString(&text)) || !sender) {
            CoTaskMemFree(text);
            return S_OK;
          }
          // Only the top document posts here, and run_script reaches it.
          self->hooks_.page_message(self, take_engine_text(text), std::move(*sender), {});
        } catch (...) {
          log_line("a page message failed");
        }
        return S_OK;
      });
  if (auto added = check(view_->add_WebMessageReceived(message.get(), &token)); !added)
    return added;

  auto resources = make_handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                ICoreWebView2WebResourceRequestedEventArgs*>(
      [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        if (auto self = weak.lock(); self && args != nullptr) answer_resource_request(*self, *args);
        return S_OK;
      });
  if (auto added = check(view_->add_WebResourceRequested(resources.get(), &token)); !added)
    return added;
  // The older filter covers the documents' requests only; where the runtime
  // has the newer one, workers' requests to the internal hosts come too.
  const auto with_kinds = view_.query<ICoreWebView2_22>();
  for (const wchar_t* filter : kSchemeFilters) {
    const HRESULT result =
        with_kinds
            ? with_kinds->AddWebResourceRequestedFilterWithRequestSourceKinds(
                  filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
            : view_->AddWebResourceRequestedFilter(filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (auto added = check(result); !added) return added;
  }
  return {};
}

Expected<void> WindowsWebView::connect_recovery() {
  std::weak_ptr<WindowsWebView> weak = weak_from_this();
  EventRegistrationToken token{};

  // The main frame's page process died or hangs: restarted within the
  // recovery rules' bound. The engine recovers from the other kinds itself
  // (or, for its own process, not at all).
  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                             ICoreWebView2ProcessFailedEventArgs*>(
      [weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        auto self = weak.lock();
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (!self || args == nullptr || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
        const bool hung = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
        if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED && !hung) return S_OK;
        log_line(hung ? "the page's web process stopped responding"
                      : "the page's web process ended");
        if (!self->recovery_.failed()) self->remember_current();
        self->apply(self->recovery_.process_ended(hung));
        return S_OK;
      });
  if (auto added = check(view_->add_ProcessFailed(failed.get(), &token)); !added) return added;

  // A document that loaded ends a failure (or, a 5xx on the first load, is
  // one); a load that failed before any answer shows the built-in page. The
  // built-in page's own loads and the navigations cancelled here count for
  // nothing.
  auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                ICoreWebView2NavigationCompletedEventArgs*>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        auto self = weak.lock();
        if (self && args != nullptr) self->navigation_completed(*args);
        return S_OK;
      });
  if (auto added = check(view_->add_NavigationCompleted(completed.get(), &token)); !added)
    return added;
  retry_ = std::make_unique<WindowsRetryTimer>([weak] {
    if (auto self = weak.lock()) self->apply(self->recovery_.retry_due());
  });
  slow_check_ = std::make_unique<WindowsRetryTimer>([weak] {
    if (auto self = weak.lock()) self->apply(self->recovery_.slow_check_due());
  });
  message_ = std::make_unique<WindowsRecoveryMessage>([weak] {
    if (auto self = weak.lock()) self->try_again();
  });
  // The notice comes on a system thread and is handed to this one; the watch
  // stops (waiting for a notice in progress) before the dispatcher goes.
  if (network_) {
    network_->start([weak, &dispatcher = dispatcher_](bool available) {
      dispatcher.post([weak, available] {
        if (auto self = weak.lock()) self->network_changed(available);
      });
    });
  }
  return {};
}

// A key pressed while the engine has the focus, offered before the page
// sees it: one of the window menu's shortcuts runs its item (as the host's
// loop would have translated it) and goes no further.
Expected<void> WindowsWebView::connect_shortcuts() {
  std::weak_ptr<WindowsWebView> weak = weak_from_this();
  auto pressed =
      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                   ICoreWebView2AcceleratorKeyPressedEventArgs*>(
          [weak](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            auto self = weak.lock();
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            if (!self || args == nullptr || FAILED(args->get_KeyEventKind(&kind)) ||
                FAILED(args->get_VirtualKey(&key)))
              return S_OK;
            if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN &&
                kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN)
              return S_OK;
            const HWND window = self->window_.window;
            if (window == nullptr) return S_OK;
            const auto command =
                find_shortcut(self->window_.accelerators, chord_with_current_modifiers(key));
            if (!command) return S_OK;
            args->put_Handled(TRUE);
            // Run once the engine has its answer: the item may open a dialog.
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(*command, 1), 0);
            return S_OK;
          });
  EventRegistrationToken token{};
  return check(controller_->add_AcceleratorKeyPressed(pressed.get(), &token));
}

void WindowsWebView::navigation_completed(ICoreWebView2NavigationCompletedEventArgs& args) {
  BOOL success = FALSE;
  if (FAILED(args.get_IsSuccess(&success))) return;
  UINT64 id = 0;
  if (SUCCEEDED(args.get_NavigationId(&id)) && cancelled_.erase(id) > 0) return;
  if (std::exchange(builtin_loading_, false)) {
    recovery_.page_shown();
    return;
  }
  // 0 where the runtime is too old to tell, or no answer came.
  int http_status = 0;
  if (auto newer = ComPtr<ICoreWebView2NavigationCompletedEventArgs>::share(&args)
                       .query<ICoreWebView2NavigationCompletedEventArgs2>())
    newer->get_HttpStatusCode(&http_status);
  if (success || http_status > 0) {
    if (http_status >= 500) remember_current();
    apply(recovery_.committed(http_status));
    return;
  }
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  args.get_WebErrorStatus(&status);
  const std::optional<LoadFailure> failure = classify_web_error(status);
  if (!failure) return;
  remember_current();
  log_line("loading " + zentario::windows::narrow(address_) + " failed: web error status " +
           std::to_string(static_cast<int>(status)));
  apply(recovery_.load_failed(*failure));
}

// The address to load again: the page that was showing (or failed to), unless
// it is the built-in one, whose failed address is already kept.
void WindowsWebView::remember_current() {
  LPWSTR source = nullptr;
  if (FAILED(view_->get_Source(&source))) return;
  const std::string address = take_engine_text(source);
  if (address.starts_with("https:") || address.starts_with("http:"))
    address_ = zentario::windows::widen(address);
}

void WindowsWebView::network_changed(bool available) {
  const RecoveryStep step = recovery_.network_changed(available);
  if (step.load) log_line("the network is back; loading again");
  apply(step);
}

void WindowsWebView::try_again() {
  log_line("trying again, as asked");
  apply(recovery_.try_again());
}

void WindowsWebView::apply(const RecoveryStep& step) {
  if (!view_) return;
  if (step.cancel_retry && retry_) retry_->cancel();
  if (step.hide_message && message_) {
    log_line("taking the window's own message away");
    message_->hide();
    if (controller_) controller_->put_IsVisible(TRUE);
    // The keyboard goes back to the page when the message had it.
    if (GetFocus() == nullptr) focus();
  }
  if (step.show_page) {
    const FailureText text = describe_failure(*step.show_page, step.http_status, step.retrying);
    log_line("showing the built-in page: " + text.title);
    const std::string page = render_recovery_page(text);
    builtin_loading_ = true;
    view_->NavigateToString(zentario::windows::widen(page).c_str());
  }
  if (step.show_message && message_ && controller_) {
    const FailureText text = describe_failure(*step.show_message);
    log_line("showing the window's own message: " + text.title);
    // The engine's view is hidden under it; a load in it goes on.
    HWND container = nullptr;
    if (SUCCEEDED(controller_->get_ParentWindow(&container))) message_->show(container, text);
    controller_->put_IsVisible(FALSE);
  }
  if (step.load) {
    builtin_loading_ = false;
    if (address_.empty()) {
      view_->Reload();
    } else {
      view_->Navigate(address_.c_str());
    }
  }
  if (step.retry_after && retry_) retry_->arm(*step.retry_after);
  if (step.check_slow_after && slow_check_ && !slow_check_->armed())
    slow_check_->arm(*step.check_slow_after);
}

Expected<void> WindowsWebView::install_scripts(const std::vector<std::wstring>& scripts) {
  // The engine runs the scripts in the order they were added; each addition
  // is confirmed before the next, so a failure is known before navigating.
  for (const auto& script : scripts) {
    struct Outcome {
      bool done = false;
      HRESULT result = E_FAIL;
    };
    auto outcome = std::make_shared<Outcome>();
    auto handler = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                HRESULT, LPCWSTR>([outcome](HRESULT result, LPCWSTR) {
      outcome->done = true;
      outcome->result = result;
      return S_OK;
    });
    if (auto added =
            check(view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), handler.get()));
        !added)
      return added;
    if (!pump_messages_until(outcome->done)) {
      return make_error("WebView2 error: the event loop ended during creation");
    }
    if (auto confirmed = check(outcome->result); !confirmed) return confirmed;
  }
  return {};
}

Expected<void> WindowsWebView::navigate(const std::string& address) {
  auto navigated = check(view_->Navigate(zentario::windows::widen(address).c_str()));
  if (!navigated) return navigated;
  // What a load started again goes to while no document has come yet (the
  // engine's own address is still the blank one then).
  if (address.starts_with("https:") || address.starts_with("http:"))
    address_ = zentario::windows::widen(address);
  apply(recovery_.load_started());
  return navigated;
}

void WindowsWebView::resize(RECT bounds) {
  if (controller_) controller_->put_Bounds(bounds);
  if (message_) message_->resize(bounds);
}

void WindowsWebView::focus() {
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WindowsWebView::window_moved() {
  // The engine places its pop-ups (menus, pickers) by the window's position.
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WindowsWebView::detach() {
  alive_ = false;
  network_.reset();
  retry_.reset();
  slow_check_.reset();
  message_.reset();
  view_.reset();
  if (auto controller = std::exchange(controller_, {})) controller->Close();
  environment_.reset();
}

void WindowsWebView::run_script(std::string script) {
  // A script meant for a document that has gone since is dropped.
  dispatcher_.post(
      [weak = weak_from_this(), script = std::move(script), document = document_.load()] {
        auto self = weak.lock();
        if (!self || !self->view_ || self->document_.load() != document) return;
        // The result is not used, but the engine is given a handler to report to.
        auto ignore = make_handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>(
            [](HRESULT, LPCWSTR) { return S_OK; });
        self->view_->ExecuteScript(zentario::windows::widen(script).c_str(), ignore.get());
      });
}

}  // namespace zentario::host::windows
