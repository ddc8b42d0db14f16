/*
 * Creates and runs the program's top-level Win32 window and a child container that fills its
 * client area for the engine's view. create picks the start placement from the saved one, the
 * monitors' work areas and the options, then constructs and shows the window. Both window classes
 * use DefWindowProcW. The constructor stores this in each window's GWLP_USERDATA and then swaps in
 * guarded procedures, so the static procedures find the object. on_message keeps placement_
 * current from WM_SIZE and WM_MOVE, holds the minimum client size, answers the activation message,
 * and detaches on WM_DESTROY. The container's procedure reports its resizes and its own end.
 */
#include "host/windows/main_window.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/windows/system_error.h"
#include "host/windows/message_window.h"
#include "host/windows/single_instance.h"

namespace zentario::host::windows {
namespace {

constexpr wchar_t kWindowClass[] = L"ZentarioMainWindow";
constexpr wchar_t kContainerClass[] = L"ZentarioWebViewContainer";
// WS_CLIPCHILDREN keeps the main window's painting off the container.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = 0;
// The icon resource of the executable, used when the options carry none.
constexpr WORD kIconResource = 32512;

// The outer size of a window of kStyle whose client area is width x height.
SIZE outer_size(int width, int height) {
  // AdjustWindowRectEx grows the client rectangle by the frame. With an 8-pixel border and a
  // 31-pixel top, 800 x 600 becomes {-8, -31, 808, 608}, an outer size of 816 x 639.
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, kStyle, FALSE, kExtendedStyle);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void register_classes() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW main_class{};
  main_class.cbSize = sizeof main_class;
  main_class.lpfnWndProc = DefWindowProcW;  // replaced per window below
  main_class.hInstance = instance;
  main_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one stands for that colour's brush.
  main_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  main_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  main_class.lpszClassName = kWindowClass;
  RegisterClassExW(&main_class);  // fails harmlessly when already registered

  WNDCLASSEXW container_class{};
  container_class.cbSize = sizeof container_class;
  container_class.lpfnWndProc = DefWindowProcW;
  container_class.hInstance = instance;
  container_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  container_class.lpszClassName = kContainerClass;
  RegisterClassExW(&container_class);
}

// The primary monitor's area goes to the front and the others follow in enumeration order. A
// monitor whose info cannot be read is skipped, and TRUE keeps the enumeration going.
BOOL CALLBACK add_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  auto& areas = *reinterpret_cast<std::vector<ScreenRect>*>(context);
  const RECT& work = info.rcWork;
  const ScreenRect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    areas.insert(areas.begin(), area);
  } else {
    areas.push_back(area);
  }
  return TRUE;
}

// The monitors' work areas, the primary's first, and the frame of kStyle.
Screens screens() {
  Screens screens;
  EnumDisplayMonitors(nullptr, nullptr, guarded<add_work_area>,
                      reinterpret_cast<LPARAM>(&screens.work_areas));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
  // Adjusting an empty rectangle leaves only the frame. With an 8-pixel border and a 31-pixel top,
  // {-8, -31, 8, 8} becomes {8, 31, 8, 8}, the thickness of each side as a positive number.
  screens.frame = {-frame.left, -frame.top, frame.right, frame.bottom};
  return screens;
}

}  // namespace

HICON icon_from_pixels(const WindowIcon& icon) {
  // Zero dimensions, or fewer bytes than width x height x 4, give no icon. A 16 x 16 icon needs
  // 1024 bytes, and bytes beyond that are ignored.
  if (icon.width == 0 || icon.height == 0 ||
      icon.rgba.size() < std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(icon.width);
  header.bV5Height = -static_cast<LONG>(icon.height);  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  // With these masks, each 32-bit pixel is stored in memory as blue, green, red, alpha, which is
  // why the loop swaps red and blue.
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  // The screen DC is only needed to create the DIB section, so it is released at once.
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::size_t pixels = std::size_t{icon.width} * icon.height;
  for (std::size_t i = 0; i < pixels; ++i) {  // RGBA -> BGRA
    out[i * 4 + 0] = icon.rgba[i * 4 + 2];
    out[i * 4 + 1] = icon.rgba[i * 4 + 1];
    out[i * 4 + 2] = icon.rgba[i * 4 + 0];
    out[i * 4 + 3] = icon.rgba[i * 4 + 3];
  }
  // CreateIconIndirect needs a mask bitmap beside the colour one; without a mask no icon is made.
  HBITMAP mask =
      CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON result = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not the icon was made.
  DeleteObject(color);
  if (mask != nullptr) DeleteObject(mask);
  return result;
}

MainWindow::MainWindow(const WindowOptions& options, const StartPlacement& start, Events events)
    : events_(std::move(events)), min_client_{options.min_width, options.min_height} {
  register_classes();
  if (options.icon) icon_ = icon_from_pixels(*options.icon);
  const SIZE size = outer_size(start.width, start.height);
  // Without a saved position, CW_USEDEFAULT lets the system place the window.
  const int x = start.position ? start.position->x : CW_USEDEFAULT;
  const int y = start.position ? start.position->y : CW_USEDEFAULT;
  // Seeding placement_ with the start lets placement() answer before any WM_SIZE or WM_MOVE
  // arrives.
  placement_ = {start.position, {start.width, start.height}, start.maximized};
  window_ = CreateWindowExW(kExtendedStyle, kWindowClass,
                            zentario::windows::widen(options.title).c_str(), kStyle, x, y, size.cx,
                            size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return;
  // Until the procedure is swapped in, messages sent during CreateWindowExW, such as the first
  // WM_GETMINMAXINFO, go to DefWindowProcW and do not see the minimum size. The pointer is stored
  // first, so the new procedure finds the object from its first message.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Every procedure the system calls is guarded: a failure goes to the log.
  SetWindowLongPtrW(
      window_, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(guarded<window_procedure, default_window_procedure>));
  if (icon_ != nullptr) {
    // The same icon serves both sizes. The destructor destroys it only after the window that shows
    // it is gone.
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  }
  RECT client{};
  GetClientRect(window_, &client);
  // The container starts at the current client size, and each later WM_SIZE of the window moves it
  // to match.
  container_ = CreateWindowExW(0, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                               0, client.right, client.bottom, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (container_ != nullptr) {
    SetWindowLongPtrW(container_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(
        container_, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(guarded<container_procedure, default_window_procedure>));
  }
}

Expected<std::unique_ptr<MainWindow>> MainWindow::create(
    const WindowOptions& options, const std::optional<WindowPlacement>& saved, Events events) {
  const StartPlacement start = decide_start_placement(
      saved, screens(), {options.width, options.height, options.min_width, options.min_height});
  // new rather than make_unique, because the constructor is private.
  std::unique_ptr<MainWindow> window(new MainWindow(options, start, std::move(events)));
  // The constructor cannot fail, so a missing window or container is reported here. GetLastError
  // holds the code of the call that failed.
  if (window->window_ == nullptr || window->container_ == nullptr) {
    return make_error("could not create the main window: " +
                      zentario::windows::os_error_text(GetLastError()));
  }
  ShowWindow(window->window_, start.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  UpdateWindow(window->window_);
  SetFocus(window->window_);
  return window;
}

MainWindow::~MainWindow() {
  // Clearing the events first keeps the WM_DESTROY messages that DestroyWindow sends to both
  // windows from calling back into an owner that is going.
  events_ = Events{};  // the owner is going: nothing to tell it any more
  if (window_ != nullptr) DestroyWindow(window_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void MainWindow::destroy_view_container() {
  // The container's own WM_DESTROY handling clears container_ and reports view_destroyed.
  if (container_ != nullptr) DestroyWindow(container_);
}

void MainWindow::record_normal_bounds() {
  // Minimised or maximised bounds are not recorded, so placement_ keeps the last normal ones for
  // restoring later.
  if (window_ == nullptr || IsIconic(window_) || IsZoomed(window_)) return;
  RECT outer{};
  RECT client{};
  if (!GetWindowRect(window_, &outer) || !GetClientRect(window_, &client)) return;
  placement_.position = ScreenPoint{outer.left, outer.top};
  // The position is the outer corner, but the size is the client area, matching what outer_size
  // turns back into an outer size.
  placement_.size = {client.right, client.bottom};
}

void MainWindow::answer_activation(const std::string& identifier) {
  if (window_ == nullptr) return;
  instance_property_ = instance_window_property(identifier);
  activation_message_ = activation_message(identifier);
  // Any non-null value marks the window with the property, and WM_DESTROY removes the property
  // again.
  SetPropW(window_, instance_property_.c_str(), reinterpret_cast<HANDLE>(1));
}

void MainWindow::bring_forward() {
  if (window_ == nullptr) return;
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  // It counts as success only when the window really is in the foreground. Otherwise,
  // FLASHW_TIMERNOFG flashes the taskbar button until the window comes forward.
  if (SetForegroundWindow(window_) && GetForegroundWindow() == window_) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = window_;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
}

LRESULT CALLBACK MainWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The user data is null before the constructor stores it and after WM_DESTROY clears it, so
  // default handling applies then.
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->on_message(message, wparam, lparam);
}

LRESULT MainWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // A message number of 0 means answer_activation has not been called.
  if (activation_message_ != 0 && message == activation_message_) {
    bring_forward();
    return kActivationAnswer;  // tells the asking start it reached this program
  }
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The minimum client size is turned into an outer size, since Windows limits the window's
      // outer tracking size.
      const SIZE minimum = outer_size(min_client_.cx, min_client_.cy);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
      return 0;
    }
    case WM_SIZE:
      // Other kinds, such as SIZE_MINIMIZED, leave the flag alone, so a window minimised from
      // maximised is still saved as maximised.
      if (wparam == SIZE_MAXIMIZED) placement_.maximized = true;
      if (wparam == SIZE_RESTORED) placement_.maximized = false;
      record_normal_bounds();
      if (container_ != nullptr) {
        // For WM_SIZE, the low and high words of lparam are the new client width and height.
        MoveWindow(container_, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      if (events_.focused) events_.focused();
      return 0;
    case WM_MOVE:
      record_normal_bounds();
      if (events_.moved) events_.moved();
      return 0;
    case WM_DESTROY: {
      // window_ is cleared first, so later calls to record_normal_bounds, bring_forward and
      // answer_activation do nothing, while placement() still holds the last bounds.
      HWND window = std::exchange(window_, nullptr);
      if (!instance_property_.empty()) RemovePropW(window, instance_property_.c_str());
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (events_.closed) events_.closed();
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

LRESULT CALLBACK MainWindow::container_procedure(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    // WM_SIZE is taken only when someone listens; otherwise it falls through to default handling.
    if (message == WM_SIZE && self->events_.view_resized) {
      RECT bounds{};
      GetClientRect(window, &bounds);
      self->events_.view_resized(bounds);
      return 0;
    }
    if (message == WM_DESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      // Clearing container_ lets WM_SIZE of the main window stop moving a window that is gone.
      self->container_ = nullptr;
      if (self->events_.view_destroyed) self->events_.view_destroyed();
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zentario::host::windows
