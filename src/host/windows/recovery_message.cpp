/*
 * Shows a failure message as a child window laid over a container's client area, with the
 * program's icon, the brand line, the title, the reason and one push button. show() copies the
 * text, creates the window and its button, and places the button. layout() computes every
 * rectangle from the current text and fonts, and both paint() and place_button() call it, so what
 * is drawn and where the button sits always agree. window_procedure turns paint, size and button
 * messages into calls on the owning object, and a press runs the constructor's callback.
 */
#include "host/windows/recovery_message.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/failure.h"
#include "base/windows/system_error.h"
#include "host/windows/message_window.h"

namespace zentario::host::windows {
namespace {

constexpr wchar_t kWindowClass[] = L"ZentarioRecoveryMessage";
constexpr wchar_t kBrand[] = L"ZENTARIO AI";
constexpr int kButtonId = 1;
constexpr int kColumn = 480;  // widest the words run
constexpr int kIcon = 40;
constexpr int kGap = 14;
constexpr UINT kTextFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;

void register_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
}

// The program's icon as the top-level window has it, or null.
HICON window_icon(HWND window) {
  const HWND top = GetAncestor(window, GA_ROOT);
  if (top == nullptr) return nullptr;
  auto icon = reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, ICON_BIG, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrW(top, GCLP_HICON));
  return icon;
}

}  // namespace

struct WindowsRecoveryMessage::Layout {
  RECT icon;
  RECT brand;
  RECT title;
  RECT reason;
  RECT button;
};

WindowsRecoveryMessage::WindowsRecoveryMessage(std::function<void()> pressed)
    : pressed_(std::move(pressed)) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Fonts exist only when the system metrics could be read; with null fonts each SelectObject is
  // skipped and text is measured and drawn in whatever font the device context already holds.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    body_font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
    LOGFONTW title = metrics.lfMessageFont;
    // A negative lfHeight is a character height, so the scaling keeps its sign: -12 becomes -18,
    // half again as large.
    title.lfHeight = title.lfHeight * 3 / 2;
    title.lfWeight = FW_BOLD;
    title_font_.reset(CreateFontIndirectW(&title));
  }
}

WindowsRecoveryMessage::~WindowsRecoveryMessage() { hide(); }

void WindowsRecoveryMessage::show(HWND container, const FailureText& text) {
  // Hiding first makes a second show replace the earlier message rather than stacking a second
  // window.
  hide();
  if (container == nullptr || !IsWindow(container)) return;
  text_ = text;
  register_class(guarded<&window_procedure, default_window_procedure>);
  RECT client{};
  GetClientRect(container, &client);
  // The window's text carries the words too, for screen readers.
  const std::wstring words = zentario::windows::widen(text.title + "\r\n" + text.reason);
  window_ = CreateWindowExW(
      0, kWindowClass, words.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
      0, client.right, client.bottom, container, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) return;
  // The button starts with zero size; place_button gives it its position and size from the layout.
  button_ = CreateWindowExW(0, L"BUTTON", zentario::windows::widen(text.button).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                            GetModuleHandleW(nullptr), nullptr);
  if (button_ != nullptr && body_font_)
    SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(body_font_.get()), FALSE);
  place_button();
  // Above the engine's windows, which were there first.
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (button_ != nullptr) SetFocus(button_);
}

void WindowsRecoveryMessage::hide() {
  // window_ is cleared before DestroyWindow, so shown() is false at once and the procedure's check
  // that self->window_ matches turns away any message the destruction sends.
  const HWND window = std::exchange(window_, nullptr);
  button_ = nullptr;
  if (window == nullptr || !IsWindow(window)) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void WindowsRecoveryMessage::resize(RECT bounds) {
  if (!shown()) return;
  MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
             bounds.bottom - bounds.top, TRUE);
  place_button();
}

WindowsRecoveryMessage::Layout WindowsRecoveryMessage::layout(HDC dc, RECT client) const {
  const int client_width = static_cast<int>(client.right - client.left);
  // The text column is the client width less a gap on each side, at most kColumn and never below
  // 1: a 300-pixel client gives 272, and a 1000-pixel client gives 480 with left at (1000 - 480) /
  // 2 = 260.
  const int width = std::clamp(client_width - 2 * kGap, 1, kColumn);
  const int left = static_cast<int>(client.left) + (client_width - width) / 2;
  // DT_CALCRECT only measures: DrawTextW grows bounds.bottom to fit the wrapped words at this
  // width and draws nothing. The font stays selected afterwards.
  auto height_of = [&](HFONT font, const std::wstring& words) {
    if (font != nullptr) SelectObject(dc, font);
    RECT bounds{0, 0, width, 0};
    DrawTextW(dc, words.c_str(), -1, &bounds, kTextFormat | DT_CALCRECT);
    return static_cast<int>(bounds.bottom);
  };
  const int brand = height_of(body_font_.get(), kBrand);
  const int title = height_of(title_font_.get(), zentario::windows::widen(text_.title));
  const int reason = height_of(body_font_.get(), zentario::windows::widen(text_.reason));
  SIZE label{};
  const std::wstring button = zentario::windows::widen(text_.button);
  if (body_font_) SelectObject(dc, body_font_.get());
  GetTextExtentPoint32W(dc, button.c_str(), static_cast<int>(button.size()), &label);
  // The button gets two gaps of padding on each side of its label and half a gap above and below.
  const int button_width = label.cx + 4 * kGap;
  const int button_height = label.cy + kGap;

  const int total =
      kIcon + kGap + brand + 2 * kGap + title + kGap + reason + 2 * kGap + button_height;
  // The stack is centred vertically; when it is taller than the client area the difference is
  // clamped to 0, so it starts at the top and runs off the bottom instead of starting above the
  // window.
  int top = static_cast<int>(client.top) +
            std::max(0, static_cast<int>(client.bottom - client.top) - total) / 2;
  Layout result{};
  const int middle = static_cast<int>(client.left) + client_width / 2;
  result.icon = {middle - kIcon / 2, top, middle + kIcon / 2, top + kIcon};
  top += kIcon + kGap;
  result.brand = {left, top, left + width, top + brand};
  top += brand + 2 * kGap;
  result.title = {left, top, left + width, top + title};
  top += title + kGap;
  result.reason = {left, top, left + width, top + reason};
  top += reason + 2 * kGap;
  result.button = {middle - button_width / 2, top, middle + button_width / 2, top + button_height};
  return result;
}

// button_ is only set once window_ exists, so window_ is valid whenever this passes the first
// check. Invalidating afterwards repaints the text at the positions of the new layout.
void WindowsRecoveryMessage::place_button() {
  if (button_ == nullptr) return;
  RECT client{};
  GetClientRect(window_, &client);
  const HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  const RECT at = layout(dc, client).button;
  ReleaseDC(window_, dc);
  MoveWindow(button_, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
}

void WindowsRecoveryMessage::paint() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window_, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window_, &client);
  // The whole client area is filled here, which is why WM_ERASEBKGND skips the default erase.
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const Layout at = layout(dc, client);
  // The icon is drawn only when the top-level window or its class has one; the layout keeps its
  // space either way.
  if (const HICON icon = window_icon(window_))
    DrawIconEx(dc, at.icon.left, at.icon.top, icon, kIcon, kIcon, 0, nullptr, DI_NORMAL);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  auto draw = [dc](HFONT font, const std::wstring& words, RECT bounds) {
    if (font != nullptr) SelectObject(dc, font);
    DrawTextW(dc, words.c_str(), -1, &bounds, kTextFormat);
  };
  draw(body_font_.get(), kBrand, at.brand);
  draw(title_font_.get(), zentario::windows::widen(text_.title), at.title);
  draw(body_font_.get(), zentario::windows::widen(text_.reason), at.reason);
  EndPaint(window_, &paint);
}

LRESULT CALLBACK WindowsRecoveryMessage::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                          LPARAM lparam) {
  auto* self = message_window_owner<WindowsRecoveryMessage>(window, message, lparam);
  // Messages that arrive before an owner is known, or for a window that is no longer the current
  // one, get default handling.
  if (self == nullptr || self->window_ != window)
    return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT:
      self->paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SIZE:
      // A resize changes the centred layout, so the button is moved again.
      self->place_button();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED && self->pressed_) {
        // The button may take this window away: nothing of it is used after.
        std::function<void()> pressed = self->pressed_;
        pressed();
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace zentario::host::windows
