# The CP932 decoding table of the filtering options, made when the build is
# configured by a program compiled for and run on the build machine (glibc's
# iconv CP932), also for the Windows build: both decode alike.
find_program(KELVANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(KELVANE_CP932_TABLE_DIR ${PROJECT_BINARY_DIR}/generated)
set(KELVANE_CP932_TABLE ${KELVANE_CP932_TABLE_DIR}/filter/ng/cp932_table.inc)
set(_generator ${KELVANE_CP932_TABLE_DIR}/cp932_table_generator)
set(_source ${CMAKE_CURRENT_LIST_DIR}/cp932_table_generator.cpp)
if(NOT EXISTS ${KELVANE_CP932_TABLE} OR ${_source} IS_NEWER_THAN ${KELVANE_CP932_TABLE})
  file(MAKE_DIRECTORY ${KELVANE_CP932_TABLE_DIR}/filter/ng)
  execute_process(COMMAND ${KELVANE_HOST_CXX} -O1 -o ${_generator} ${_source}
                  RESULT_VARIABLE _built ERROR_VARIABLE _error)
  if(NOT _built EQUAL 0)
    message(FATAL_ERROR "The CP932 table's generator did not build: ${_error}")
  endif()
  execute_process(COMMAND ${_generator} OUTPUT_FILE ${KELVANE_CP932_TABLE}.new RESULT_VARIABLE _made)
  if(NOT _made EQUAL 0)
    message(FATAL_ERROR "The CP932 table could not be made (glibc's iconv without CP932?)")
  endif()
  file(RENAME ${KELVANE_CP932_TABLE}.new ${KELVANE_CP932_TABLE})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
