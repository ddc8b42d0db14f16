// UTS #46 through the operating system's ICU (icu.dll, Windows 10 1903 and
// later), loaded at run time so that the program still starts without it.
// The few ICU declarations needed are written out here; ICU's C interface is
// stable and icu.dll exports it without version suffixes.
#include <windows.h>

#include <cstdint>
#include <string>

#include "url/idna.h"
#include "url/utf8.h"

namespace zentario::url::idna {
namespace {

struct IcuIdna;  // ICU's opaque UIDNA
using IcuErrorCode = int;

struct IcuIdnaInfo {
  std::int16_t size;
  std::int8_t is_transitional_different;
  std::int8_t reserved_b3;
  std::uint32_t errors;
  std::int32_t reserved_i2;
  std::int32_t reserved_i3;
};

// Option and error bits, as ICU defines them.
constexpr std::uint32_t kCheckBidi = 4;
constexpr std::uint32_t kCheckContextJ = 8;
constexpr std::uint32_t kNontransitionalToAscii = 0x10;
constexpr std::uint32_t kNontransitionalToUnicode = 0x20;
constexpr std::uint32_t kIgnoredErrors = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20;  // lengths, hyphens
constexpr std::uint32_t kBidiError = 0x800;
constexpr IcuErrorCode kBufferOverflow = 15;

using OpenFn = IcuIdna* (*)(std::uint32_t options, IcuErrorCode* status);
using CloseFn = void (*)(IcuIdna* idna);
using NameToAsciiFn = std::int32_t (*)(const IcuIdna* idna, const wchar_t* name,
                                       std::int32_t length, wchar_t* dest, std::int32_t capacity,
                                       IcuIdnaInfo* info, IcuErrorCode* status);

template <typename F>
F function_from(HMODULE module, const char* name) {
  // GetProcAddress returns a generic function pointer; the cast to the real
  // signature is the documented way to use it.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// icu.dll and one converter, for the life of the process. The converter is
// immutable once opened and safe to share between threads.
class IcuLibrary {
 public:
  IcuLibrary() {
    // Only from the system folder: never a same-named DLL beside the program
    // or in the current folder.
    module_ = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module_) return;
    const auto open = function_from<OpenFn>(module_, "uidna_openUTS46");
    close_ = function_from<CloseFn>(module_, "uidna_close");
    to_ascii_ = function_from<NameToAsciiFn>(module_, "uidna_nameToASCII");
    if (!open || !close_ || !to_ascii_) return;
    IcuErrorCode status = 0;
    IcuIdna* idna = open(
        kCheckBidi | kCheckContextJ | kNontransitionalToAscii | kNontransitionalToUnicode, &status);
    if (status > 0) return;  // ICU failure codes are positive
    idna_ = idna;
  }
  ~IcuLibrary() {
    if (idna_) close_(idna_);
    if (module_) FreeLibrary(module_);
  }
  IcuLibrary(const IcuLibrary&) = delete;
  IcuLibrary& operator=(const IcuLibrary&) = delete;

  bool ready() const { return idna_ != nullptr; }
  std::int32_t name_to_ascii(const wchar_t* name, std::int32_t length, wchar_t* dest,
                             std::int32_t capacity, IcuIdnaInfo* info, IcuErrorCode* status) const {
    return to_ascii_(idna_, name, length, dest, capacity, info, status);
  }

 private:
  HMODULE module_ = nullptr;
  CloseFn close_ = nullptr;
  NameToAsciiFn to_ascii_ = nullptr;
  IcuIdna* idna_ = nullptr;
};

const IcuLibrary& library() {
  static const IcuLibrary instance;
  return instance;
}

std::wstring to_utf16(const std::u32string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(cp));
    }
  }
  return out;
}

}  // namespace

bool available() { return library().ready(); }

Status to_ascii(std::string_view domain, std::string& out) {
  const IcuLibrary& icu = library();
  if (!icu.ready()) return Status::Unavailable;
  std::u32string code_points;
  if (!detail::decode_utf8(domain, code_points)) return Status::Failed;
  const std::wstring name = to_utf16(code_points);
  if (name.size() > 0x7FFFFFF) return Status::Failed;
  std::wstring buffer(name.size() * 2 + 64, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    IcuErrorCode status = 0;
    IcuIdnaInfo info{};
    info.size = sizeof(IcuIdnaInfo);
    const std::int32_t length =
        icu.name_to_ascii(name.data(), static_cast<std::int32_t>(name.size()), buffer.data(),
                          static_cast<std::int32_t>(buffer.size()), &info, &status);
    if (status == kBufferOverflow) {
      buffer.assign(static_cast<std::size_t>(length), L'\0');
      continue;
    }
    if (status > 0) return Status::Failed;
    const std::uint32_t errors = info.errors & ~kIgnoredErrors;
    if (errors == kBidiError) return Status::BidiFailed;
    if (errors != 0) return Status::Failed;
    out.clear();
    out.reserve(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i) {
      const wchar_t c = buffer[static_cast<std::size_t>(i)];
      if (c >= 0x80) return Status::Failed;  // ToASCII gives ASCII only
      out.push_back(static_cast<char>(c));
    }
    return Status::Ok;
  }
  return Status::Failed;
}

}  // namespace zentario::url::idna
