# The two Windows downloads, made by every Windows build from its programs:
# dist/kelvane-<version>-win64.zip and dist/kelvane-<version>-setup.exe in the
# build folder (scripts/windows/package.sh). `make windows` copies them to
# the top-level dist/.
set(KELVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(KELVANE_ZIP ${KELVANE_DIST_DIR}/kelvane-${KELVANE_VERSION_DOTTED}-win64.zip)
set(KELVANE_SETUP ${KELVANE_DIST_DIR}/kelvane-${KELVANE_VERSION_DOTTED}-setup.exe)
# The licences of the libraries linked into the programs (NAME=FILE, from
# cmake/text_libraries_from_source.cmake).
set(_kelvane_licence_files ${KELVANE_CROSS_LICENCES})
list(TRANSFORM _kelvane_licence_files REPLACE "^[^=]*=" "")
add_custom_command(
  OUTPUT ${KELVANE_ZIP} ${KELVANE_SETUP}
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package.sh $<TARGET_FILE:kelvane> $<TARGET_FILE:kelvane-cli>
          ${KELVANE_VERSION_DOTTED} ${KELVANE_DIST_DIR} ${KELVANE_CROSS_LICENCES}
  DEPENDS kelvane kelvane-cli ${CMAKE_CURRENT_LIST_DIR}/package.sh ${CMAKE_CURRENT_LIST_DIR}/installer.nsi
          ${PROJECT_SOURCE_DIR}/res/windows/readme.txt ${PROJECT_SOURCE_DIR}/res/help/kelvane.html
          ${KELVANE_FIRST_KEYWORD_FILE}
          ${PROJECT_SOURCE_DIR}/res/kelvane.ico ${PROJECT_SOURCE_DIR}/LICENSE ${_kelvane_licence_files}
  COMMENT "Packing the zip and the installer"
  VERBATIM)
add_custom_target(kelvane_windows_packages ALL DEPENDS ${KELVANE_ZIP} ${KELVANE_SETUP})

if(KELVANE_BUILD_TESTS)
  # Installed and uninstalled silently under Wine, the installed kelvane.exe
  # started once as the shortcut starts it and kelvane-cli.exe run once in
  # between; the shortcut read by tests/scripts/windows/read_shortcut.py.
  add_test(NAME windows_installer
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/scripts/windows/installer_test.sh ${KELVANE_PYTHON}
                   ${CMAKE_CROSSCOMPILING_EMULATOR}
                   ${KELVANE_SETUP} ${KELVANE_ZIP} ${KELVANE_CROSS_LICENCES})
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 300 LABELS end-to-end)
endif()
