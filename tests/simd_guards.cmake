# Run with cmake -P. Every SIMD fast path of the sources is guarded by the
# one macro of platform/simd.h, KELVANE_X86_SIMD, which alone tests the
# compiler's own macros and is off when KELVANE_NO_SIMD is defined; in a
# build made with KELVANE_ENABLE_SIMD OFF every file is compiled with
# KELVANE_NO_SIMD defined, so that its tests run the plain paths; in any
# other build no file is. No file is compiled with a flag for a wider
# instruction set.
#
#   -DSOURCE_DIR=<the project> -DCOMPILE_COMMANDS=<compile_commands.json>
#   -DEXPECT_NO_SIMD=<ON|OFF>

cmake_minimum_required(VERSION 3.25)

set(simd_macros "__SSE|__AVX|__ARM_NEON")
set(guard_header "platform/simd.h")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/platform/*" "${SOURCE_DIR}/filter/*" "${SOURCE_DIR}/cli/*" "${SOURCE_DIR}/app/*"
     "${SOURCE_DIR}/bench/*" "${SOURCE_DIR}/fuzz/*" "${SOURCE_DIR}/tests/*")
list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")

set(failures "")
set(simd_sources "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" conditions REGEX "^[ \t]*#[ \t]*(if|elif)")
  foreach(line IN LISTS conditions)
    if(line MATCHES "KELVANE_X86_SIMD")
      list(APPEND simd_sources "${source}")
    endif()
    if(NOT line MATCHES "${simd_macros}")
      continue()
    endif()
    if(NOT source STREQUAL guard_header)
      string(APPEND failures "${source}: tests the compiler's SIMD macros itself; guard with KELVANE_X86_SIMD: ${line}\n")
    elseif(NOT line MATCHES "!defined\\(KELVANE_NO_SIMD\\)")
      string(APPEND failures "${source}: a fast path that KELVANE_NO_SIMD does not turn off: ${line}\n")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES simd_sources)
if(simd_sources STREQUAL "")
  string(APPEND failures "no SIMD fast path found under ${SOURCE_DIR}; the search is out of date\n")
endif()

file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(compiled "")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  list(APPEND compiled "${relative}")
  if(command MATCHES "[-/]DKELVANE_NO_SIMD([ =]|$)")
    set(defined ON)
  else()
    set(defined OFF)
  endif()
  # A wider level reaches the processor only through the functions marked
  # for it: a file-wide flag would let the compiler use its instructions in
  # any function of the file, and the build machine choose the level.
  if(command MATCHES " (-mavx[0-9a-z]*|-msse[34][.0-9]*|-mssse3|-march=[^ ]*)")
    string(APPEND failures "${relative} is compiled for a wider instruction set than the baseline: ${CMAKE_MATCH_0}\n")
  endif()
  if(EXPECT_NO_SIMD AND NOT defined)
    string(APPEND failures "${relative} is compiled without KELVANE_NO_SIMD\n")
  elseif(NOT EXPECT_NO_SIMD AND defined)
    string(APPEND failures "${relative} is compiled with KELVANE_NO_SIMD\n")
  endif()
endforeach()
if(EXPECT_NO_SIMD)
  foreach(source IN LISTS simd_sources)
    if(source MATCHES "\\.cpp$" AND NOT source IN_LIST compiled)
      string(APPEND failures "${source} holds a fast path but is not part of this build\n")
    endif()
  endforeach()
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
list(JOIN simd_sources ", " shown)
message(STATUS "SIMD fast paths guarded in: ${shown}")
