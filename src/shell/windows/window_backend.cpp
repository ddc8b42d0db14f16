// windows.h must come before the other system headers.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/windows/system_error.h"
#include "host/windows/native_window.h"
#include "shell/platform_backends.h"
#include "shell/windows/subclass.h"

namespace zentario::shell {
namespace {

// Looks up GetDpiForWindow at run time, so this also works where user32 lacks it. If that is
// missing or returns 0, the screen's LOGPIXELSX is used instead. 96 dpi is scale 1.0, so 144 dpi
// gives 1.5, and a reading of 0 still gives 1.0.
double dpi_scale(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto get_dpi = user32 != nullptr ? reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
                                         GetProcAddress(user32, "GetDpiForWindow")))
                                   : nullptr;
  UINT dpi = get_dpi != nullptr && window != nullptr ? get_dpi(window) : 0;
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
  }
  return dpi == 0 ? 1.0 : dpi / 96.0;
}

// Turns a monitor handle into a Monitor. If GetMonitorInfoW fails, a default Monitor is returned.
// The scale comes from the screen DC rather than this monitor, because no window is passed.
Monitor describe(HMONITOR handle) {
  Monitor out;
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(handle, &info)) return out;
  out.name = zentario::windows::narrow(info.szDevice);
  out.position = {info.rcMonitor.left, info.rcMonitor.top};
  // Sizes are edge differences: a monitor with left -1920 and right 0 is 1920 wide.
  out.size = {info.rcMonitor.right - info.rcMonitor.left,
              info.rcMonitor.bottom - info.rcMonitor.top};
  out.work_area_position = {info.rcWork.left, info.rcWork.top};
  out.work_area_size = {info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
  out.scale_factor = dpi_scale(nullptr);
  return out;
}

// EnumDisplayMonitors' callback: one monitor more in the list.
BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM monitors) {
  // The LPARAM is the vector that available_monitors passes in. Returning TRUE continues the
  // enumeration.
  reinterpret_cast<std::vector<Monitor>*>(monitors)->push_back(describe(monitor));
  return TRUE;
}

// This program declares no DPI awareness, so Windows reports and scales in
// 96-dpi units; positions and sizes below are what the window sees.
class Win32WindowBackend : public WindowBackend {
 public:
  // The guarded wrapper passes the message on even if a listener throws. active_ starts from the
  // real foreground state, so the first WM_ACTIVATE notifies only on an actual change.
  explicit Win32WindowBackend(host::NativeWindow* native) : native_(native) {
    if (hwnd() != nullptr)
      SetWindowSubclass(hwnd(), guarded_subclass<&Win32WindowBackend::subclass>, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
    active_ = hwnd() != nullptr && GetForegroundWindow() == hwnd();
  }
  // Removal must name the same guarded_subclass instantiation and id, because that pair identifies
  // the subclass.
  ~Win32WindowBackend() override {
    if (hwnd() != nullptr) {
      RemoveWindowSubclass(hwnd(), guarded_subclass<&Win32WindowBackend::subclass>, kSubclassId);
    }
  }

  // The handle can outlive its window, so IsWindow checks that it still names a live window.
  bool exists() const override { return hwnd() != nullptr && IsWindow(hwnd()); }
  double scale_factor() const override { return dpi_scale(hwnd()); }

  // Returns the client area origin in screen coordinates. outer_position includes the frame and
  // caption.
  PhysicalPosition inner_position() const override {
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    return {origin.x, origin.y};
  }
  PhysicalPosition outer_position() const override {
    RECT rect{};
    GetWindowRect(hwnd(), &rect);
    return {rect.left, rect.top};
  }
  PhysicalSize inner_size() const override {
    RECT rect{};
    GetClientRect(hwnd(), &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
  }
  PhysicalSize outer_size() const override {
    RECT rect{};
    GetWindowRect(hwnd(), &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
  }

  // Each flag is read live from the window. closable is true when there is no system menu or its
  // Close item is not grayed.
  WindowFlags flags() const override {
    WindowFlags flags;
    const LONG_PTR style = GetWindowLongPtrW(hwnd(), GWL_STYLE);
    const LONG_PTR ex_style = GetWindowLongPtrW(hwnd(), GWL_EXSTYLE);
    HMENU system_menu = GetSystemMenu(hwnd(), FALSE);
    flags.always_on_top = (ex_style & WS_EX_TOPMOST) != 0;
    flags.closable = system_menu == nullptr ||
                     (GetMenuState(system_menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) == 0;
    flags.decorated = (style & WS_CAPTION) != 0;
    flags.enabled = IsWindowEnabled(hwnd()) != FALSE;
    flags.focused = GetForegroundWindow() == hwnd();
    flags.maximizable = (style & WS_MAXIMIZEBOX) != 0;
    flags.minimizable = (style & WS_MINIMIZEBOX) != 0;
    flags.maximized = IsZoomed(hwnd()) != FALSE;
    flags.minimized = IsIconic(hwnd()) != FALSE;
    flags.resizable = (style & WS_THICKFRAME) != 0;
    flags.visible = IsWindowVisible(hwnd()) != FALSE;
    const RECT monitor = monitor_rect();
    RECT window{};
    GetWindowRect(hwnd(), &window);
    // Counts as fullscreen only with no caption and a window rectangle exactly equal to its
    // monitor's. A borderless window one pixel smaller does not count.
    flags.fullscreen = (style & WS_CAPTION) == 0 && EqualRect(&monitor, &window);
    return flags;
  }

  // The buffer holds one extra slot for the terminator that GetWindowTextW writes, which is then
  // cut off.
  std::string title() const override {
    const int length = GetWindowTextLengthW(hwnd());
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd(), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return zentario::windows::narrow(text);
  }

  // light starts at 1, so a missing or unreadable value gives Light. Only a stored 0 gives Dark.
  Theme theme() const override {
    DWORD light = 1;
    DWORD size = sizeof(light);
    RegGetValueW(HKEY_CURRENT_USER,
                 L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light == 0 ? Theme::Dark : Theme::Light;
  }

  std::optional<Monitor> current_monitor() const override {
    return describe(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST));
  }
  std::optional<Monitor> primary_monitor() const override {
    // The primary monitor is the one that contains the screen origin.
    return describe(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  }
  // Fractional coordinates are truncated toward zero. A point outside every monitor gives nullopt.
  std::optional<Monitor> monitor_from_point(double x, double y) const override {
    HMONITOR monitor =
        MonitorFromPoint(POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, MONITOR_DEFAULTTONULL);
    if (monitor == nullptr) return std::nullopt;
    return describe(monitor);
  }
  std::vector<Monitor> available_monitors() const override {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, guarded<add_monitor>,
                        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
  }
  std::optional<PhysicalPosition> cursor_position() const override {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return PhysicalPosition{point.x, point.y};
  }
  void toggle_maximize() override {
    ShowWindow(hwnd(), IsZoomed(hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
  }

  // Checks both handles. webview_position and webview_size assume this returned true.
  bool webview_exists() const override {
    return exists() && native_->web_view != nullptr && IsWindow(native_->web_view);
  }
  // Converts the web view's screen rectangle into the main window's client coordinates.
  PhysicalPosition webview_position() const override {
    RECT rect{};
    GetWindowRect(native_->web_view, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(hwnd(), &origin);
    return {origin.x, origin.y};
  }
  PhysicalSize webview_size() const override {
    RECT rect{};
    GetClientRect(native_->web_view, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
  }

  // Listeners are only appended and run in the order added. No member here removes them.
  void on_change(std::function<void(WindowChange)> listener) override {
    listeners_.push_back(std::move(listener));
  }

 private:
  static constexpr UINT_PTR kSubclassId = 0x5a454e;

  HWND hwnd() const { return native_ != nullptr ? native_->window : nullptr; }
  RECT monitor_rect() const {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
  }
  void notify(WindowChange change) {
    for (const auto& listener : listeners_) listener(change);
  }

  static LRESULT CALLBACK subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32WindowBackend*>(data);
    // Each case only notifies and then falls through to DefSubclassProc, so the window still
    // receives every message.
    switch (message) {
      case WM_MOVE:
        self->notify(WindowChange::Moved);
        break;
      case WM_SIZE:
        self->notify(WindowChange::Resized);
        break;
      case WM_ACTIVATE: {
        // The top-level window's activation, not keyboard focus: focus moves
        // to the engine's child window inside an active window all the time.
        const bool active = LOWORD(wparam) != WA_INACTIVE;
        if (active != self->active_) {
          self->active_ = active;
          self->notify(active ? WindowChange::Focused : WindowChange::Blurred);
        }
        break;
      }
      case WM_SETTINGCHANGE:
        // lparam may be 0 or name another setting. Only "ImmersiveColorSet", which Windows
        // broadcasts when the app color mode changes, counts as a theme change.
        if (lparam != 0 && lstrcmpW(reinterpret_cast<LPCWSTR>(lparam), L"ImmersiveColorSet") == 0) {
          self->notify(WindowChange::ThemeChanged);
        }
        break;
      case WM_DPICHANGED:
        self->notify(WindowChange::ScaleFactorChanged);
        break;
      default:
        break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
  }

  host::NativeWindow* native_;
  // The last activation seen, so repeated WM_ACTIVATE messages with the same state do not notify
  // again.
  bool active_ = false;
  std::vector<std::function<void(WindowChange)>> listeners_;
};

}  // namespace

std::shared_ptr<WindowBackend> make_window_backend(host::NativeWindow* window) {
  return std::make_shared<Win32WindowBackend>(window);
}

}  // namespace zentario::shell
