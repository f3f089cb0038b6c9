# The version block. The version itself is the project's (project() in the
# top-level CMakeLists.txt); everything else of the block is written here
# once. The variables serve every file configured from them (the generated
# header kelvane/version.h, the metainfo, the tests); C++ code includes the
# header, resource scripts may include it too: its C++ part is hidden from
# a resource compiler, which defines RC_INVOKED.
set(KELVANE_VERSION_DOTTED "${PROJECT_VERSION}")
set(KELVANE_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, ${PROJECT_VERSION_TWEAK}")
set(KELVANE_FILE_VERSION "${KELVANE_VERSION_COMMAS}")
set(KELVANE_PRODUCT_VERSION "${KELVANE_VERSION_COMMAS}")
set(KELVANE_INTERNAL_NAME "kelvane")
set(KELVANE_ORIGINAL_FILENAME "kelvane.EXE")
set(KELVANE_PRODUCT_NAME "kelvane ｱﾌﾟﾘｹｰｼｮﾝ")
set(KELVANE_FILE_DESCRIPTION "kelvane MFC ｱﾌﾟﾘｹｰｼｮﾝ")
set(KELVANE_COMPANY_NAME "")
set(KELVANE_LEGAL_TRADEMARKS "")

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/kelvane/version.h @ONLY)
add_library(kelvane_version INTERFACE)
target_include_directories(kelvane_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
