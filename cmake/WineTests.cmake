# Windows tests run under Wine (scripts/wine-run.sh is the cross-compiling
# emulator). Each build folder has its own Wine prefix, and a CTest fixture
# keeps one Wine session alive for the whole run and ends it afterwards.
set(ZENTARIO_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${ZENTARIO_ROOT}/scripts/wine-run.sh;--prefix;${ZENTARIO_WINEPREFIX}")

if(BUILD_TESTING)
  add_test(NAME wine_session_start
           COMMAND "${ZENTARIO_ROOT}/scripts/wine-session.sh" start "${ZENTARIO_WINEPREFIX}")
  add_test(NAME wine_session_stop
           COMMAND "${ZENTARIO_ROOT}/scripts/wine-session.sh" stop "${ZENTARIO_WINEPREFIX}")
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session LABELS wine)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session LABELS wine)
endif()
