# The keyword file a user's kelvane folder starts with: res/kelvane.ini, the
# one copy of its bytes (comment lines only, UTF-8 without a byte order
# mark, CR LF). The zip and
# the installer take the file itself; both dialogs write it on their first
# start with --desktop from the generated header kelvane/first_keyword_file.h,
# which holds the same bytes, so that the three can never differ.
set(KELVANE_FIRST_KEYWORD_FILE ${CMAKE_CURRENT_LIST_DIR}/kelvane.ini)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELVANE_FIRST_KEYWORD_FILE})

file(READ ${KELVANE_FIRST_KEYWORD_FILE} hex HEX)
string(LENGTH "${hex}" hex_digits)
math(EXPR KELVANE_FIRST_KEYWORD_FILE_SIZE "${hex_digits} / 2")
# Every byte as \xNN, so that no escape runs into the character after it; one
# source line for each line of the file.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
string(REPLACE "\\x0d\\x0a" "\\x0d\\x0a\"\n    \"" escaped "${escaped}")
set(KELVANE_FIRST_KEYWORD_FILE_LITERAL "\"${escaped}\"")
configure_file(${CMAKE_CURRENT_LIST_DIR}/first_keyword_file.h.in
               ${PROJECT_BINARY_DIR}/generated/kelvane/first_keyword_file.h @ONLY)
add_library(kelvane_first_keyword_file INTERFACE)
target_include_directories(kelvane_first_keyword_file INTERFACE ${PROJECT_BINARY_DIR}/generated)
