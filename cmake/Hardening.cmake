# Hardening of the release builds, as Debian builds its own packages
# (dpkg-buildflags with hardening=+all): checked on the .deb by
# scripts/check-linux-package.sh (hardening-check) and on the Windows program
# by scripts/check-windows-package.sh (its PE header and section flags).
# Debug builds stay without it: _FORTIFY_SOURCE needs optimisation, and the
# sanitizer build brings checks of its own.
option(ZENTARIO_HARDENING "Build release configurations with the distribution's hardening flags" ON)
if(NOT ZENTARIO_HARDENING OR ZENTARIO_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

set(release_configs Release,RelWithDebInfo,MinSizeRel)
set(hardening_compile_options -fstack-protector-strong)
set(hardening_link_options -fstack-protector-strong)

if(WIN32)
  # mingw-w64's C runtime has no stack protector of its own: GCC's driver
  # links libssp (statically, as everything here) once the option is given
  # at link time too. ASLR with a 64-bit address space and DEP are the PE
  # header's DllCharacteristics; binutils sets them by default since 2.36,
  # named here so an older linker cannot drop them silently.
  list(APPEND hardening_link_options -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
else()
  # Level 3 checks sizes known only at run time too, where the compiler can
  # tell them (__builtin_dynamic_object_size: GCC 12, clang 9); glibc before
  # 2.34 reads 3 as 2.
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles([[
    #if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
    #error no dynamic object size
    #endif
    int main() { return 0; }]] ZENTARIO_HAVE_DYNAMIC_OBJECT_SIZE)
  if(ZENTARIO_HAVE_DYNAMIC_OBJECT_SIZE)
    set(fortify_level 3)
  else()
    set(fortify_level 2)
  endif()
  # -U first: some compilers define it already, and a redefinition warns.
  list(APPEND hardening_compile_options -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${fortify_level}
       -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
    list(APPEND hardening_compile_options -fcf-protection)
  endif()
  list(APPEND hardening_link_options -Wl,-z,relro -Wl,-z,now)
  # Position-independent executables, so the program is loaded at a random
  # address too.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
endif()

foreach(option IN LISTS hardening_compile_options)
  add_compile_options("$<$<CONFIG:${release_configs}>:${option}>")
endforeach()
foreach(option IN LISTS hardening_link_options)
  add_link_options("$<$<CONFIG:${release_configs}>:${option}>")
endforeach()
