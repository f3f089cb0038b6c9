# Cross-builds the Windows programs on Debian with MinGW-w64 (the POSIX
# threads variant, for std::thread) and runs what the build runs, the tests
# included, under Wine.
#
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, an .exe needs no MinGW runtime DLL beside it: it
# imports only what every Windows has (KERNEL32, USER32, SHELL32, ...).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The prefix lives in the build folder, made on first use; see the script.
get_filename_component(KELVANE_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KELVANE_WINE_RUN};${CMAKE_BINARY_DIR}/wine-prefix")

# Libraries cross-built from Debian's source packages are installed here
# (cmake/text_libraries_from_source.cmake), and pkg-config looks for the
# target's modules here alone, never among the machine's own. Not from
# inside a try_compile: its build folder is another, and the environment it
# would set stays for the whole configure.
get_property(_kelvane_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _kelvane_in_try_compile)
  set(KELVANE_CROSS_PREFIX ${CMAKE_BINARY_DIR}/cross-prefix)
  set(ENV{PKG_CONFIG_LIBDIR} ${KELVANE_CROSS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  list(APPEND CMAKE_FIND_ROOT_PATH ${KELVANE_CROSS_PREFIX})
endif()
