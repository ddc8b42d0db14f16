# Installation layout and packages.
# Linux: `cmake --install` lays out an FHS tree (program, desktop entry named
# after the application identifier, hicolor icons, AppStream metainfo, manual
# page, copyright file and changelog) and CPack makes a .deb of it. Windows: the stripped program, WebView2Loader.dll
# and a read-me at the root of the prefix, packed as a .zip; the per-user
# installer is built by makensis from packaging/windows (target
# `windows-installer`).
set(ZENTARIO_PRODUCT_NAME "ZENTARIO AI")
set(packaging_dir "${ZENTARIO_ROOT}/packaging")

if(ZENTARIO_PLATFORM STREQUAL "linux")
  include(GNUInstallDirs)
  # Folders in the package as Debian's own are (dpkg-deb takes them as staged).
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install(TARGETS zentario-ai RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

  configure_file("${packaging_dir}/linux/desktop-entry.desktop.in"
                 "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.desktop" @ONLY)
  configure_file("${packaging_dir}/linux/metainfo.xml.in"
                 "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.metainfo.xml" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.metainfo.xml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  # D-Bus activation (the desktop entry's DBusActivatable): the session bus
  # starts the program by its full path, known only when installing (the
  # package installs under /usr, `cmake --install` under its prefix).
  set(dbus_service "${CMAKE_BINARY_DIR}/packaging/${ZENTARIO_APP_ID}.service")
  install(CODE "set(ZENTARIO_APP_ID \"${ZENTARIO_APP_ID}\")
    set(ZENTARIO_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentario-ai\")
    configure_file(\"${packaging_dir}/linux/dbus-service.service.in\" \"${dbus_service}\" @ONLY)")
  install(FILES "${dbus_service}" DESTINATION "${CMAKE_INSTALL_DATADIR}/dbus-1/services")

  set(hicolor "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
  # 48x48 is the size every icon theme must have.
  foreach(size_and_file IN ITEMS "32x32;32x32.png" "48x48;48x48.png" "128x128;128x128.png"
                                 "256x256;128x128@2x.png")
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

  # What Debian's policy asks of every package: the licences of everything
  # compiled into the program (machine-readable), the package's changelog and
  # a manual page, the last two compressed as dpkg-deb expects (gzip -9n: no
  # name or time stamp, so the package is reproducible).
  set(package_doc "${CMAKE_INSTALL_DATADIR}/doc/zentario-ai")
  install(FILES "${packaging_dir}/linux/copyright" DESTINATION "${package_doc}")
  set(ZENTARIO_DEB_RELEASE 1)
  set(deb_version "${PROJECT_VERSION}-${ZENTARIO_DEB_RELEASE}")
  file(STRINGS "${packaging_dir}/linux/changelog.Debian" changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^zentario-ai \\(${deb_version}\\) ")
    message(FATAL_ERROR "packaging/linux/changelog.Debian must start with an entry for "
                        "${deb_version}: '${changelog_top}'")
  endif()
  set(docs_dir "${CMAKE_BINARY_DIR}/packaging")
  configure_file("${packaging_dir}/linux/zentario-ai.1.in" "${docs_dir}/zentario-ai.1" @ONLY)
  configure_file("${packaging_dir}/linux/changelog.Debian" "${docs_dir}/changelog.Debian" COPYONLY)
  find_program(GZIP gzip REQUIRED)
  set(compressed_docs)
  foreach(doc IN ITEMS zentario-ai.1 changelog.Debian)
    add_custom_command(
      OUTPUT "${docs_dir}/${doc}.gz"
      COMMAND "${GZIP}" -9nkf "${docs_dir}/${doc}"
      DEPENDS "${docs_dir}/${doc}"
      VERBATIM)
    list(APPEND compressed_docs "${docs_dir}/${doc}.gz")
  endforeach()
  add_custom_target(zentario-ai-package-docs ALL DEPENDS ${compressed_docs})
  install(FILES "${docs_dir}/zentario-ai.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${docs_dir}/changelog.Debian.gz" DESTINATION "${package_doc}")

  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGE_NAME "zentario-ai")
  set(CPACK_PACKAGE_VENDOR "ZENTARIO")
  set(CPACK_PACKAGE_CONTACT "ZENTARIO <desktop@zentario.ai>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZENTARIO AI desktop program")
  # Lines of the extended description, each within 80 columns.
  set(CPACK_PACKAGE_DESCRIPTION
      "Shows the hosted ZENTARIO AI web application in a window of its own, opens\n"
      "other sites in the web browser and turns the application's notifications\n"
      "into desktop notifications.")
  string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZENTARIO_DEB_RELEASE})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "web")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zentario.ai/")
  # dpkg-shlibdeps names exactly the libraries the program links (WebKitGTK,
  # GTK, ICU, PCRE2 and what they stand on), nothing else.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The web engine checks spelling through Enchant, which has nothing to
  # check with until a dictionary is installed: English, or any other
  # Hunspell dictionary the user has chosen.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us | hunspell-dictionary")
  set(CPACK_STRIP_FILES ON)
else()
  # Both packages carry the program without its symbol table; the build's own
  # copy keeps it for debugging.
  set(packaged_program "${CMAKE_BINARY_DIR}/package/zentario-ai.exe")
  add_custom_command(
    OUTPUT "${packaged_program}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/package"
    COMMAND "${CMAKE_STRIP}" --strip-all -o "${packaged_program}" "$<TARGET_FILE:zentario-ai>"
    DEPENDS zentario-ai
    COMMENT "Stripping the program for the packages"
    VERBATIM)
  add_custom_target(zentario-ai-stripped ALL DEPENDS "${packaged_program}")
  install(PROGRAMS "${packaged_program}" DESTINATION ".")
  install(FILES "${packaging_dir}/windows/README.txt" DESTINATION ".")
  # Microsoft's WebView2Loader.dll (x64, from the WebView2 SDK) is not part of
  # the runtime; the program loads it from its own folder, and without it every
  # user is told the runtime is missing. It is not kept in this repository: the
  # build names the file, and both packages carry it beside the program. The
  # program alone builds without it; the packages refuse to.
  set(ZENTARIO_WEBVIEW2_LOADER "" CACHE FILEPATH
      "WebView2Loader.dll (x64) to ship beside zentario-ai.exe in the Windows packages")
  set(loader_missing_message
      "The Windows packages need WebView2Loader.dll (x64, from the WebView2 SDK) beside the "
      "program: configure with -DZENTARIO_WEBVIEW2_LOADER=<path to WebView2Loader.dll>.")
  string(CONCAT loader_missing_message ${loader_missing_message})
  if(ZENTARIO_WEBVIEW2_LOADER)
    if(NOT EXISTS "${ZENTARIO_WEBVIEW2_LOADER}")
      message(FATAL_ERROR "ZENTARIO_WEBVIEW2_LOADER names a missing file: ${ZENTARIO_WEBVIEW2_LOADER}")
    endif()
    install(FILES "${ZENTARIO_WEBVIEW2_LOADER}" DESTINATION "." RENAME "WebView2Loader.dll")
  else()
    # Checked when installing, so the zip (CPack installs first) fails too.
    install(CODE "message(FATAL_ERROR \"${loader_missing_message}\")")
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
  if(MAKENSIS AND ZENTARIO_WEBVIEW2_LOADER)
    set(installer "${CMAKE_BINARY_DIR}/zentario-ai-${PROJECT_VERSION}-setup.exe")
    add_custom_command(
      OUTPUT "${installer}"
      COMMAND "${MAKENSIS}" -V2 "-DEXE=${packaged_program}"
              "-DSHORTCUT_TOOL=$<TARGET_FILE:shortcut-app-id>" "-DVERSION=${PROJECT_VERSION}"
              "-DAPP_ID=${ZENTARIO_APP_ID}" "-DOUTFILE=${installer}"
              "-DLOADER=${ZENTARIO_WEBVIEW2_LOADER}" "${packaging_dir}/windows/installer.nsi"
      DEPENDS zentario-ai-stripped "${packaged_program}" shortcut-app-id
              "${packaging_dir}/windows/installer.nsi"
              "${ZENTARIO_WEBVIEW2_LOADER}"
      COMMENT "Building the Windows installer")
    add_custom_target(windows-installer DEPENDS "${installer}")
  else()
    if(MAKENSIS)
      set(why "${loader_missing_message}")
    else()
      set(why "The Windows installer needs makensis (NSIS), which was not found.")
    endif()
    add_custom_target(windows-installer
      COMMAND "${CMAKE_COMMAND}" -E echo "error: ${why}"
      COMMAND "${CMAKE_COMMAND}" -E false
      VERBATIM)
  endif()
endif()

set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${ZENTARIO_PRODUCT_NAME}")
include(CPack)
