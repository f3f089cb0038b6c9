# Fails when a test of the build carries none of the project's labels.
#
#   cmake -DCTEST=ctest -DBUILD_DIR=build/test -DLABELS=REGEX -P check_labels.cmake
#
# `ctest -N -LE REGEX` lists the tests whose labels all miss REGEX; there
# must be none.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N -LE "${LABELS}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}):\n${listing}")
endif()
if(NOT listing MATCHES "Total Tests: ([0-9]+)")
  message(FATAL_ERROR "no test count in the listing:\n${listing}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "${CMAKE_MATCH_1} tests carry none of the labels ${LABELS}:\n${listing}")
endif()
