// The invoke key's bytes: ProcessPrng, the generator behind every other
// Windows random API, where bcryptprimitives.dll offers it (Windows 10 and
// later); BCryptGenRandom with the system-preferred generator elsewhere (older
// systems and Wine). Both are looked up at run time in the system folder only.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/os_random.h"
#include "base/windows/system_error.h"

namespace zentario {
namespace {

using ProcessPrngFn = BOOL(WINAPI*)(PBYTE data, SIZE_T size);
using BCryptGenRandomFn = LONG(WINAPI*)(void* algorithm, PUCHAR data, ULONG size, ULONG flags);
constexpr ULONG kUseSystemPreferredRng = 0x00000002;

template <typename Fn>
Fn find_system_function(const wchar_t* dll, const char* name) {
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  // The library stays loaded for the life of the process, so the pointer stays valid.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Expected<void> fill_from_os_random(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return {};
  if (auto process_prng =
          find_system_function<ProcessPrngFn>(L"bcryptprimitives.dll", "ProcessPrng")) {
    // Documented to succeed always.
    process_prng(buffer.data(), buffer.size());
    return {};
  }
  auto gen_random = find_system_function<BCryptGenRandomFn>(L"bcrypt.dll", "BCryptGenRandom");
  if (gen_random == nullptr) {
    return make_error("no random generator: " + zentario::windows::system_message(GetLastError()));
  }
  for (std::size_t done = 0; done < buffer.size();) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(buffer.size() - done, 0x40000000));
    const LONG status = gen_random(nullptr, buffer.data() + done, chunk, kUseSystemPreferredRng);
    if (status < 0) {
      return make_error("BCryptGenRandom failed with status " +
                        zentario::windows::hex_status(status));
    }
    done += chunk;
  }
  return {};
}

}  // namespace zentario
