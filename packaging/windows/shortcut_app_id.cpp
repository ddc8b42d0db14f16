// Gives a shell shortcut (.lnk) an AppUserModelID, which is how Windows
// attributes toast notifications to the program that the shortcut starts.
// The installer runs it once after creating the Start-menu shortcut:
//   shortcut-app-id.exe <shortcut path> <application identifier>
// windows.h must come before the other system headers.
#include <windows.h>

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>

#include "base/windows/com_ptr.h"

namespace {

using zentario::windows::ComPtr;

class ComApartment {
 public:
  ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

int fail(const char* step, HRESULT hr) {
  std::fprintf(stderr, "shortcut-app-id: %s failed (0x%08lx)\n", step,
               static_cast<unsigned long>(hr));
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shortcut-app-id <shortcut.lnk> <application identifier>\n");
    return 2;
  }
  ComApartment com;
  if (FAILED(com.result())) return fail("CoInitializeEx", com.result());

  ComPtr<IShellLinkW> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void());
  if (FAILED(hr)) return fail("CoCreateInstance(ShellLink)", hr);
  ComPtr<IPersistFile> file;
  hr = link->QueryInterface(IID_IPersistFile, file.put_void());
  if (FAILED(hr)) return fail("IPersistFile", hr);
  hr = file->Load(argv[1], STGM_READWRITE);
  if (FAILED(hr)) return fail("Load", hr);

  ComPtr<IPropertyStore> store;
  hr = link->QueryInterface(IID_IPropertyStore, store.put_void());
  if (FAILED(hr)) return fail("IPropertyStore", hr);
  PROPVARIANT value;
  hr = InitPropVariantFromString(argv[2], &value);
  if (FAILED(hr)) return fail("InitPropVariantFromString", hr);
  hr = store->SetValue(PKEY_AppUserModel_ID, value);
  PropVariantClear(&value);
  if (FAILED(hr)) return fail("SetValue", hr);
  hr = store->Commit();
  if (FAILED(hr)) return fail("Commit", hr);
  hr = file->Save(argv[1], TRUE);
  if (FAILED(hr)) return fail("Save", hr);
  return 0;
}
