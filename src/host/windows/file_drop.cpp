/*
 * Takes file drags over a container window and its descendants away from the engine and reports
 * them through a hook. FileDropTarget lists the container and every window EnumChildWindows
 * yields, revokes whatever target each had, registers one shared DropTarget on it, and keeps the
 * windows where registration succeeded so its destructor revokes just those. DropTarget reads the
 * CF_HDROP list through dragged_file_paths on enter and again on drop, remembers in inside_
 * whether the current drag carries files, and turns screen points into the reference window's
 * client coordinates before calling the hook. File drags are accepted only as copies; any other
 * drag is refused.
 */
#include "host/windows/file_drop.h"

#include <ole2.h>
#include <shellapi.h>

#include <utility>

#include "base/failure.h"
#include "base/windows/com_object.h"
#include "base/windows/system_error.h"

namespace zentario::host::windows {
namespace {

// inside_ is the state of one drag: set by DragEnter when the data carries files, read by DragOver
// and accept, and cleared by DragLeave or Drop, so Over, Left and Dropped are reported only after
// an Entered.
class DropTarget final : public zentario::windows::ComObject<DropTargetInterface> {
 public:
  DropTarget(HWND reference, DragHook hook) : reference_(reference), hook_(std::move(hook)) {}

  // Windows calls these as COM with another program's data: nothing thrown
  // may cross back into it.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point,
                                      DWORD* effect) noexcept override {
    // A drag without files leaves inside_ false, so it is neither reported nor accepted for the
    // rest of that drag.
    return guard(E_UNEXPECTED, [&] {
      std::vector<std::string> paths = dragged_file_paths(data);
      inside_ = !paths.empty();
      if (inside_) report(DragEventKind::Entered, std::move(paths), point);
      return accept(effect);
    });
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) noexcept override {
    return guard(E_UNEXPECTED, [&] {
      if (inside_) report(DragEventKind::Over, {}, point);
      return accept(effect);
    });
  }
  HRESULT STDMETHODCALLTYPE DragLeave() noexcept override {
    return guard(E_UNEXPECTED, [&] {
      // std::exchange reports Left only when Entered was reported. It has no point, so has_point
      // false leaves x and y at 0.
      if (std::exchange(inside_, false)) report(DragEventKind::Left, {}, POINTL{0, 0}, false);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point,
                                 DWORD* effect) noexcept override {
    return guard(E_UNEXPECTED, [&] {
      // inside_ is cleared before anything else so the next drag starts clean, even when this one
      // is refused.
      const bool was_inside = std::exchange(inside_, false);
      std::vector<std::string> paths = dragged_file_paths(data);
      if (!was_inside || paths.empty()) {
        if (effect != nullptr) *effect = DROPEFFECT_NONE;
        return S_OK;
      }
      report(DragEventKind::Dropped, std::move(paths), point);
      if (effect != nullptr) *effect = DROPEFFECT_COPY;
      return S_OK;
    });
  }

 private:
  // The effect follows inside_: DROPEFFECT_NONE for a drag without files, so Windows shows that it
  // cannot be dropped here.
  HRESULT accept(DWORD* effect) const {
    if (effect != nullptr) *effect = inside_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }

  void report(DragEventKind kind, std::vector<std::string> paths, POINTL point,
              bool has_point = true) {
    if (!hook_) return;
    DragEvent event{kind, std::move(paths), 0, 0};
    if (has_point) {
      POINT client{point.x, point.y};
      // OLE gives the point in screen coordinates; the hook gets it relative to the reference
      // window's client area.
      ScreenToClient(reference_, &client);
      event.x = client.x;
      event.y = client.y;
    }
    hook_(event);
  }

  HWND reference_;
  DragHook hook_;
  bool inside_ = false;
};

}  // namespace

std::vector<std::string> dragged_file_paths(IDataObject* data) {
  std::vector<std::string> paths;
  if (data == nullptr) return paths;
  // CF_HDROP as an HGLOBAL, lindex -1 for all of the data. Data without that format fails GetData
  // and yields an empty list.
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return paths;
  if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // The index 0xFFFFFFFF asks for the number of files, not for a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The length leaves out the terminator. For a 10-character path, the buffer takes 11 and is
      // cut back to the 10 characters copied.
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      std::wstring path(length + 1, L'\0');
      path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
      paths.push_back(zentario::windows::narrow(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  // Released even when GlobalLock failed, since GetData succeeded and the medium is this
  // function's to free.
  ReleaseStgMedium(&medium);
  return paths;
}

DropTargetInterface* make_drop_target(HWND reference, DragHook hook) {
  return new DropTarget(reference, std::move(hook));
}

FileDropTarget::FileDropTarget(HWND container, DragHook hook)
    : target_(ComPtr<DropTargetInterface>::adopt(make_drop_target(container, std::move(hook)))) {
  std::vector<HWND> windows{container};
  EnumChildWindows(
      container,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    RevokeDragDrop(window);  // the engine's own target, where it has one
    // Only windows registered here are remembered, so the destructor never revokes a target it did
    // not set.
    if (SUCCEEDED(RegisterDragDrop(window, target_.get()))) registered_.push_back(window);
  }
}

FileDropTarget::~FileDropTarget() {
  for (HWND window : registered_) {
    // IsWindow skips windows already gone, such as children destroyed with the view.
    if (IsWindow(window)) RevokeDragDrop(window);
  }
}

std::unique_ptr<FileDropTarget> intercept_file_drops(HWND container, DragHook hook) {
  // With no hook, nothing is registered and the engine's own targets stay in place.
  if (!hook) return nullptr;
  return std::make_unique<FileDropTarget>(container, std::move(hook));
}

}  // namespace zentario::host::windows
