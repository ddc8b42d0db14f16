# Build-time settings. The program reads nothing at run time: every value here
# is compiled in (see src/config/build_settings.h.in).
set(ZENTARIO_APP_URL "https://app.zentario.ai/" CACHE STRING "Address of the hosted web application (https, ends in /)")
set(ZENTARIO_APP_ID "ai.zentario.desktop" CACHE STRING "Application identifier (reverse domain)")
set(ZENTARIO_SUPABASE_SUFFIX ".supabase.co" CACHE STRING "Domain suffix of the Supabase project hosts, with its leading dot")
set(ZENTARIO_DEMO_CERT "" CACHE FILEPATH "Demo builds only: PEM certificate trusted for the application host")
# Not a cache setting: the product waits this long; only the end-to-end tests'
# own build of the program sets a shorter time.
set(ZENTARIO_SLOW_FIRST_LOAD_SECONDS 30)
option(ZENTARIO_WERROR "Treat warnings as errors" OFF)
option(ZENTARIO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZENTARIO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
# A build for installing (-DBUILD_TESTING=OFF) makes the program alone: the
# benchmarks and the URL tool come with the tests (AUTO, followed on every
# configure) unless set ON or OFF.
set(ZENTARIO_BENCHMARKS AUTO CACHE STRING "Build the benchmark programs (bench/): ON, OFF or AUTO (with the tests)")
set(ZENTARIO_TOOLS AUTO CACHE STRING "Build the debugging tools (tools/): ON, OFF or AUTO (with the tests)")
foreach(part IN ITEMS ZENTARIO_BENCHMARKS ZENTARIO_TOOLS)
  set_property(CACHE ${part} PROPERTY STRINGS AUTO ON OFF)
  if(${part} STREQUAL "AUTO")
    set(${part}_ENABLED ${BUILD_TESTING})
  elseif(${part})
    set(${part}_ENABLED ON)
  else()
    set(${part}_ENABLED OFF)
  endif()
endforeach()

if(NOT ZENTARIO_APP_URL MATCHES "^https://[^/?#]+/")
  message(FATAL_ERROR "ZENTARIO_APP_URL must be an https address with a host and a path starting with /: '${ZENTARIO_APP_URL}'")
endif()
if(NOT ZENTARIO_APP_URL MATCHES "/$")
  message(FATAL_ERROR "ZENTARIO_APP_URL must end in /: '${ZENTARIO_APP_URL}'")
endif()
if(NOT ZENTARIO_APP_ID MATCHES "^[A-Za-z][A-Za-z0-9-]*(\\.[A-Za-z0-9-]+)+$")
  message(FATAL_ERROR "ZENTARIO_APP_ID must be a reverse-domain identifier: '${ZENTARIO_APP_ID}'")
endif()
if(NOT ZENTARIO_SUPABASE_SUFFIX MATCHES "^\\.[a-z0-9-]+(\\.[a-z0-9-]+)*$")
  message(FATAL_ERROR "ZENTARIO_SUPABASE_SUFFIX must be a lower-case domain with a leading dot: '${ZENTARIO_SUPABASE_SUFFIX}'")
endif()

if(WIN32)
  set(ZENTARIO_PLATFORM windows)
else()
  set(ZENTARIO_PLATFORM linux)
endif()
