// The host's drop target, fed with drags the way OLE feeds it: a drag of files
// is reported as window events and accepted as a copy; any other drag is
// refused and reported nowhere.
#include <windows.h>
// After windows.h, which they need.
#include <ole2.h>
#include <shlobj.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/windows/com_object.h"
#include "base/windows/com_ptr.h"
#include "host/windows/file_drop.h"

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

using zentario::host::DragEvent;
using zentario::host::DragEventKind;
using zentario::host::windows::DropTargetInterface;
using zentario::windows::ComObject;
using zentario::windows::ComPtr;

// Pairs IDataObject with the interface ID in `kIid`, so the ComObject and ComPtr templates can be
// instantiated with this wrapper type.
struct DataObjectInterface : IDataObject {
  static constexpr GUID kIid =
      zentario::host::webview2::make_iid("0000010e-0000-0000-c000-000000000046");
};

// A drag's data: a CF_HDROP list of `paths`, or no file list at all.
class DraggedData final : public ComObject<DataObjectInterface> {
 public:
  // With `has_files` false, `paths` is never read: GetData and QueryGetData refuse every format,
  // so the drag carries no file list.
  explicit DraggedData(std::vector<std::wstring> paths, bool has_files)
      : paths_(std::move(paths)), has_files_(has_files) {}

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // CF_HDROP is the only format offered. Any other format, or any format when there are no
    // files, gets DV_E_FORMATETC.
    if (!has_files_ || format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    std::wstring list;
    // Each path is followed by its own NUL, and one more NUL ends the list. For {"a", "b"} that
    // gives "a\0b\0\0", which is 5 wide characters.
    for (const auto& path : paths_) list += path + L'\0';
    list += L'\0';
    // The header and the list share one block, with the list placed directly after the DROPFILES
    // header.
    const SIZE_T size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives zeroed, movable memory, so the fields set below are the only non-zero ones.
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the list's byte offset from the start of the block, and fWide marks the list as
    // UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // With pUnkForRelease null, the medium's receiver owns `memory` and frees it.
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return has_files_ && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  std::vector<std::wstring> paths_;
  bool has_files_;
};

// Each step is one of the four drop-target calls OLE makes during a drag.
enum class Step { Enter, Over, Leave, Drop };

struct Case {
  const char* name;
  bool has_files;
  std::vector<Step> steps;
  DWORD effect;  // what every step answers
  // The event kinds the callback must receive, in order. An empty list means no event at all.
  std::vector<DragEventKind> reported;
};

TEST(FileDrop, FileDragsAreReportedAndCopiedOtherDragsRefused) {
  // The message-only window is the target's reference, and drag points are reported in its client
  // coordinates.
  HWND reference =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(reference, nullptr);
  // The same two paths in UTF-16 and in UTF-8. Events carry the UTF-8 form, so a non-ASCII name
  // checks the conversion.
  const std::vector<std::wstring> paths = {L"C:\\users\\me\\Report \u00e9t\u00e9.pdf",
                                           L"D:\\photo.png"};
  const std::vector<std::string> utf8 = {"C:\\users\\me\\Report \xc3\xa9t\xc3\xa9.pdf",
                                         "D:\\photo.png"};
  const Case cases[] = {
      {"dropped",
       true,
       {Step::Enter, Step::Over, Step::Over, Step::Drop},
       DROPEFFECT_COPY,
       {DragEventKind::Entered, DragEventKind::Over, DragEventKind::Over, DragEventKind::Dropped}},
      {"left",
       true,
       {Step::Enter, Step::Over, Step::Leave},
       DROPEFFECT_COPY,
       {DragEventKind::Entered, DragEventKind::Over, DragEventKind::Left}},
      {"not files", false, {Step::Enter, Step::Over, Step::Drop}, DROPEFFECT_NONE, {}},
      {"not files, left", false, {Step::Enter, Step::Leave}, DROPEFFECT_NONE, {}},
  };
  // `at` is in screen coordinates. The expected event point comes from the same conversion to the
  // reference window's client area.
  const POINTL at{120, 45};
  POINT expected_point{at.x, at.y};
  ScreenToClient(reference, &expected_point);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DragEvent> events;
    auto target = ComPtr<DropTargetInterface>::adopt(zentario::host::windows::make_drop_target(
        reference, [&events](const DragEvent& event) { events.push_back(event); }));
    auto data = ComPtr<DataObjectInterface>::adopt(new DraggedData(paths, c.has_files));
    for (Step step : c.steps) {
      // All three effects are offered, so the answer shows the target's choice: copy for files and
      // none otherwise.
      DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
      switch (step) {
        case Step::Enter:
          EXPECT_EQ(target->DragEnter(data.get(), MK_LBUTTON, at, &effect), S_OK);
          break;
        case Step::Over:
          EXPECT_EQ(target->DragOver(MK_LBUTTON, at, &effect), S_OK);
          break;
        case Step::Leave:
          EXPECT_EQ(target->DragLeave(), S_OK);
          // DragLeave answers no effect, so the expected value is put in place to let the shared
          // check below pass.
          effect = c.effect;
          break;
        case Step::Drop:
          EXPECT_EQ(target->Drop(data.get(), 0, at, &effect), S_OK);
          break;
      }
      EXPECT_EQ(effect, c.effect);
    }
    std::vector<DragEventKind> kinds;
    for (const auto& event : events) {
      kinds.push_back(event.kind);
      // Only Entered and Dropped carry the paths. Over and Left events must have an empty list.
      const bool carries_paths =
          event.kind == DragEventKind::Entered || event.kind == DragEventKind::Dropped;
      EXPECT_EQ(event.paths, carries_paths ? utf8 : std::vector<std::string>{});
      // Left is the one kind whose coordinates are not checked.
      if (event.kind != DragEventKind::Left) {
        EXPECT_EQ(event.x, expected_point.x);
        EXPECT_EQ(event.y, expected_point.y);
      }
    }
    EXPECT_EQ(kinds, c.reported);
  }
  DestroyWindow(reference);
}

}  // namespace
