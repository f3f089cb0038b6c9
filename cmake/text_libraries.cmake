# The text libraries: PCRE2 (8-bit code units, matched in UTF mode) for the
# patterns and utf8proc for the NFKC_Casefold folding. Both builds name them
# alike, through pkg-config's modules libpcre2-8 and libutf8proc, as the
# imported targets PkgConfig::PCRE2 and PkgConfig::UTF8PROC. On Debian they
# are the -dev packages (scripts/debian-packages.txt). A cross build for
# Windows first builds them static from Debian's own source packages into the
# prefix where its toolchain points pkg-config (cmake/mingw-w64-x86_64.cmake);
# their .pc files carry PCRE2_STATIC and UTF8PROC_STATIC.
if(CMAKE_CROSSCOMPILING AND WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/text_libraries_from_source.cmake)
endif()
find_package(PkgConfig REQUIRED)
# pkg_check_modules keeps what it found in the cache; a library built anew
# may have a .pc file of other flags.
if(KELVANE_CROSS_LIBRARIES_BUILT)
  unset(__pkg_config_checked_PCRE2 CACHE)
  unset(__pkg_config_checked_UTF8PROC CACHE)
endif()
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
# The module is the library of 8-bit code units; pcre2.h wants to be told.
set_property(TARGET PkgConfig::PCRE2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS PCRE2_CODE_UNIT_WIDTH=8)
