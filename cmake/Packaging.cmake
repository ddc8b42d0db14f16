# Installation layout and packages.
# Linux: `cmake --install` lays out an FHS tree (program, desktop entry named
# after the application identifier, hicolor icons, AppStream metainfo) and
# CPack makes a .deb of it. Windows: the program and a read-me at the root of
# the prefix, packed as a .zip; the per-user installer is built by makensis
# from packaging/windows (target `windows-installer`).
set(ZENTARIO_PRODUCT_NAME "ZENTARIO AI")
set(packaging_dir "${ZENTARIO_ROOT}/packaging")

if(ZENTARIO_PLATFORM STREQUAL "linux")
  include(GNUInstallDirs)
  install(TARGETS zentario-ai RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

  configure_file("${packaging_dir}/linux/desktop-entry.desktop.in"
                 "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.desktop" @ONLY)
  configure_file("${packaging_dir}/linux/metainfo.xml.in"
                 "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.metainfo.xml" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.metainfo.xml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

  set(hicolor "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
  foreach(size_and_file IN ITEMS "32x32;32x32.png" "128x128;128x128.png" "256x256;128x128@2x.png")
    list(GET size_and_file 0 size)
    list(GET size_and_file 1 file)
    install(FILES "${ZENTARIO_ROOT}/icons/${file}" DESTINATION "${hicolor}/${size}/apps"
            RENAME "${ZENTARIO_APP_ID}.png")
  endforeach()
  file(GLOB icon_svg "${ZENTARIO_ROOT}/icons/*.svg")
  if(icon_svg)
    list(GET icon_svg 0 icon_svg)
    install(FILES "${icon_svg}" DESTINATION "${hicolor}/scalable/apps" RENAME "${ZENTARIO_APP_ID}.svg")
  endif()

  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGE_NAME "zentario-ai")
  set(CPACK_PACKAGE_VENDOR "ZENTARIO")
  set(CPACK_PACKAGE_CONTACT "ZENTARIO <desktop@zentario.ai>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZENTARIO AI desktop program")
  set(CPACK_PACKAGE_DESCRIPTION
      "Shows the hosted ZENTARIO AI web application in a window of its own, opens other sites in the web browser and turns the application's notifications into desktop notifications.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "web")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zentario.ai/")
  # dpkg-shlibdeps names exactly the libraries the program links (WebKitGTK,
  # GTK, ICU, PCRE2 and what they stand on), nothing else.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
else()
  install(TARGETS zentario-ai RUNTIME DESTINATION ".")
  install(FILES "${packaging_dir}/windows/README.txt" DESTINATION ".")
  # Microsoft's WebView2Loader.dll (x64, from the WebView2 SDK) is not part of
  # the runtime; the program loads it from its own folder. It is not kept in
  # this repository: a release build names the file here, and both packages
  # carry it beside the program.
  set(ZENTARIO_WEBVIEW2_LOADER "" CACHE FILEPATH
      "WebView2Loader.dll (x64) to ship beside zentario-ai.exe in the Windows packages")
  if(ZENTARIO_WEBVIEW2_LOADER)
    if(NOT EXISTS "${ZENTARIO_WEBVIEW2_LOADER}")
      message(FATAL_ERROR "ZENTARIO_WEBVIEW2_LOADER names a missing file: ${ZENTARIO_WEBVIEW2_LOADER}")
    endif()
    install(FILES "${ZENTARIO_WEBVIEW2_LOADER}" DESTINATION "." RENAME "WebView2Loader.dll")
    set(installer_loader "-DLOADER=${ZENTARIO_WEBVIEW2_LOADER}")
  else()
    message(STATUS "Windows packages without WebView2Loader.dll (set ZENTARIO_WEBVIEW2_LOADER "
                   "for a release)")
    set(installer_loader "")
  endif()
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_NAME "zentario-ai")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_SYSTEM_NAME "windows-x64")

  # The installer's own step that gives the Start-menu shortcut its
  # AppUserModelID (NSIS has no built-in way to set it).
  add_executable(shortcut-app-id "${packaging_dir}/windows/shortcut_app_id.cpp")
  target_link_options(shortcut-app-id PRIVATE -municode)
  target_link_libraries(shortcut-app-id PRIVATE zentario_base ole32 propsys shlwapi uuid)

  find_program(MAKENSIS makensis)
  if(MAKENSIS)
    set(installer "${CMAKE_BINARY_DIR}/zentario-ai-${PROJECT_VERSION}-setup.exe")
    add_custom_command(
      OUTPUT "${installer}"
      COMMAND "${MAKENSIS}" -V2 "-DEXE=$<TARGET_FILE:zentario-ai>"
              "-DSHORTCUT_TOOL=$<TARGET_FILE:shortcut-app-id>" "-DVERSION=${PROJECT_VERSION}"
              "-DAPP_ID=${ZENTARIO_APP_ID}" "-DOUTFILE=${installer}" ${installer_loader}
              "${packaging_dir}/windows/installer.nsi"
      DEPENDS zentario-ai shortcut-app-id "${packaging_dir}/windows/installer.nsi"
      COMMENT "Building the Windows installer")
    add_custom_target(windows-installer DEPENDS "${installer}")
  endif()
endif()

set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${ZENTARIO_PRODUCT_NAME}")
include(CPack)
