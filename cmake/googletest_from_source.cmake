# googletest for a cross build, where no prebuilt library of the target
# system exists: Debian's googletest package holds the sources, built here
# with the cross compiler like the project itself. Its CMake file names the
# targets GTest::gtest and GTest::gtest_main, as find_package(GTest) does.
set(KELVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources for a cross build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KELVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
