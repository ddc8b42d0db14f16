if(WIN32)
  # mingw-w64's GCC 12 builds the Windows program with optimisation, where its
  # flow-based checks report false overlaps and null dereferences inside
  # libstdc++'s inlined string and stream code (GCC bugs 105329, 105651).
  add_compile_options(-Wno-restrict -Wno-null-dereference)
  include(WineTests)
endif()

# zentario_library(<name> [LIBS ...])
# A static library of the .cpp files of the current folder plus those of its
# platform folder (linux/ or windows/). Each part of the program is one.
function(zentario_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB platform_sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${ZENTARIO_PLATFORM}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources AND NOT platform_sources)
    # A part with headers only (or none written yet): nothing to compile, but
    # its dependants still get its include folder and libraries.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${ZENTARIO_ROOT}/src")
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${platform_sources})
  target_include_directories(${name} PUBLIC "${ZENTARIO_ROOT}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# zentario_gtest(<name> SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest executable registered as one CTest test (it runs under Wine in
# the windows preset through CMAKE_CROSSCOMPILING_EMULATOR).
function(zentario_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "unit;${ARG_LABELS}")
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session)
  endif()
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

# zentario_fuzz_target(<name> SOURCE <fuzzer.cpp> CORPUS <folder> LIBS ...
#                      [INCLUDES ...] [TESTS ...])
# A fuzz target, built two ways from its one source. <name>_replay is a
# GoogleTest in every build: it feeds each file of CORPUS to the fuzzer's own
# LLVMFuzzerTestOneInput (tests/fuzz_replay_test.cpp), and runs TESTS, more
# sources that call it. With ZENTARIO_FUZZ (clang), <name> is the libFuzzer
# binary.
function(zentario_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS;INCLUDES;TESTS" ${ARGN})
  set(corpus "${ARG_CORPUS}")
  if(WIN32)
    # The tests run under Wine, where the build machine's root is drive Z:.
    set(corpus "Z:${corpus}")
  endif()
  zentario_gtest(${name}_replay
    SOURCES "${ARG_SOURCE}" "${ZENTARIO_ROOT}/tests/fuzz_replay_test.cpp" ${ARG_TESTS}
    LIBS ${ARG_LIBS})
  target_compile_definitions(${name}_replay PRIVATE "ZENTARIO_FUZZ_CORPUS=\"${corpus}\"")
  target_include_directories(${name}_replay PRIVATE ${ARG_INCLUDES})
  if(ZENTARIO_FUZZ)
    add_executable(${name} "${ARG_SOURCE}")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
endfunction()
