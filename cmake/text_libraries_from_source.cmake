# PCRE2 and utf8proc for a cross build, where no prebuilt library of the
# target system exists: the sources of Debian's own packages (the versions
# its -dev packages have, scripts/windows/debian-sources.txt), fetched with
# apt and checked by their .dsc (scripts/windows/fetch-debian-sources.sh),
# built once with the cross compiler as static libraries and installed with
# their .pc files into KELVANE_CROSS_PREFIX. Built at configure time, since
# pkg-config must find them then; only the 8-bit PCRE2 with its JIT, as on
# Debian's amd64, without pcre2grep or tests, and utf8proc without tests.
# KELVANE_CROSS_LICENCES lists NAME=COPYRIGHT-FILE of each, for the downloads.
set(KELVANE_DEBIAN_SOURCES_DIR ${PROJECT_SOURCE_DIR}/build/debian-sources
    CACHE PATH "Debian source packages unpacked for a cross build")
set(_kelvane_sources_list ${PROJECT_SOURCE_DIR}/scripts/windows/debian-sources.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kelvane_sources_list})

execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/fetch-debian-sources.sh
                        ${KELVANE_DEBIAN_SOURCES_DIR}
                RESULT_VARIABLE _kelvane_fetch_result)
if(NOT _kelvane_fetch_result EQUAL 0)
  message(FATAL_ERROR "The Debian source packages of ${_kelvane_sources_list} could not be fetched")
endif()

# kelvane_build_debian_source(NAME CMAKE-ARGUMENT...)
function(kelvane_build_debian_source name)
  file(STRINGS ${_kelvane_sources_list} entry REGEX "^${name} ")
  string(REGEX REPLACE "^${name} +([^ ]+) +([0-9a-f]+).*" "\\1;\\2" entry "${entry}")
  list(GET entry 0 version)
  list(GET entry 1 sha256)
  string(REGEX REPLACE "-[^-]*$" "" upstream "${version}")
  set(source ${KELVANE_DEBIAN_SOURCES_DIR}/${name}-${upstream})
  set(build ${CMAKE_BINARY_DIR}/cross-build/${name})
  # The programs link it in, so the downloads carry its licence: the source
  # package's copyright file, which holds every licence text of the source.
  set(KELVANE_CROSS_LICENCES ${KELVANE_CROSS_LICENCES} ${name}=${source}/debian/copyright PARENT_SCOPE)
  # Built again only when the source or the way it is built changes.
  string(SHA256 recipe "${version} ${sha256} ${ARGN} ${CMAKE_TOOLCHAIN_FILE}")
  set(stamp ${KELVANE_CROSS_PREFIX}/.${name}-${recipe})
  if(EXISTS ${stamp})
    return()
  endif()
  message(STATUS "Cross-building ${name} ${version} from Debian's source package")
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${CMAKE_GENERATOR}
            --toolchain ${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX=${KELVANE_CROSS_PREFIX} -DCMAKE_INSTALL_LIBDIR=lib
            -DCMAKE_INSTALL_INCLUDEDIR=include -DBUILD_SHARED_LIBS=OFF ${ARGN}
    OUTPUT_FILE ${build}-configure.log ERROR_FILE ${build}-configure.log RESULT_VARIABLE result)
  if(result EQUAL 0)
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target install -j ${cores}
                    OUTPUT_FILE ${build}-build.log ERROR_FILE ${build}-build.log RESULT_VARIABLE result)
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cross-building ${name} failed: see ${build}-configure.log and ${build}-build.log")
  endif()
  file(TOUCH ${stamp})
  set(KELVANE_CROSS_LIBRARIES_BUILT ON PARENT_SCOPE)
endfunction()

kelvane_build_debian_source(pcre2
  -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF
  -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=ON -DBUILD_STATIC_LIBS=ON
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF)
kelvane_build_debian_source(utf8proc -DUTF8PROC_ENABLE_TESTING=OFF)
# A program that links a static library on Windows must say so, or the
# headers declare every function as imported from a DLL: PCRE2's .pc file of
# a static build says nothing, utf8proc's asks for the flag that builds its
# DLL.
# kelvane_cflags_static(MODULE FLAG [FLAG-IT-REPLACES])
function(kelvane_cflags_static module flag)
  set(pc ${KELVANE_CROSS_PREFIX}/lib/pkgconfig/${module}.pc)
  file(READ ${pc} text)
  if(ARGC GREATER 2)
    string(REPLACE " ${ARGV2}" "" text "${text}")
  endif()
  if(NOT text MATCHES "\nCflags:[^\n]* ${flag}")
    string(REGEX REPLACE "\nCflags: *([^\n]*[^ \n]) *" "\nCflags: \\1 ${flag}" text "${text}")
    file(WRITE ${pc} "${text}")
  endif()
endfunction()
kelvane_cflags_static(libpcre2-8 -DPCRE2_STATIC)
kelvane_cflags_static(libutf8proc -DUTF8PROC_STATIC -DUTF8PROC_EXPORTS)
