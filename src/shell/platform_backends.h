// The platform's window state and menus for the window shell's modules,
// made from the main window's handles.
#pragma once

#include <memory>

#include "host/engine_host.h"
#include "shell/menu_presenter.h"
#include "shell/window_backend.h"

namespace zentario::shell {

std::shared_ptr<WindowBackend> make_window_backend(host::NativeWindow* window);
std::shared_ptr<MenuPresenter> make_menu_presenter(host::NativeWindow* window);

}  // namespace zentario::shell
