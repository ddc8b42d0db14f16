// File drops over the web view, taken from the engine: the host's own OLE drop
// target replaces the engine's on the view's container and all its child
// windows, reports the drag as window events and accepts it as a copy, so
// the page never sees the files.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleidl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/windows/com_ptr.h"
#include "host/web_view.h"
#include "host/windows/webview2_abi.h"

namespace zentario::host::windows {

using zentario::windows::ComPtr;

using DragHook = std::function<void(const DragEvent&)>;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// IDropTarget with the kIid that ComObject and ComPtr look for.
struct DropTargetInterface : IDropTarget {
  static constexpr GUID kIid = webview2::make_iid("00000122-0000-0000-c000-000000000046");
};
#pragma GCC diagnostic pop

// The drop target object: reports to `hook` with positions in `reference`'s
// client coordinates. One reference, owned by the caller.
DropTargetInterface* make_drop_target(HWND reference, DragHook hook);

// The paths of the files a drag carries (its CF_HDROP list); empty for other drags.
std::vector<std::string> dragged_file_paths(IDataObject* data);

// Holds the registrations; revokes them when it goes.
class FileDropTarget {
 public:
  FileDropTarget(HWND container, DragHook hook);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  ComPtr<DropTargetInterface> target_;
  std::vector<HWND> registered_;
};

// Null when there is no drag hook: the engine then handles drops itself.
std::unique_ptr<FileDropTarget> intercept_file_drops(HWND container, DragHook hook);

}  // namespace zentario::host::windows
