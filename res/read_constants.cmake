# Reads named constants of a C++ header, so that the Windows resource script
# takes the status sentence the dialog opens with from filter/status_text.h,
# the line the program itself is compiled from. (The dialog template's own
# numbers and texts come from the table of res/dialog_template.cmake.)
#
#   kelvane_read_constants(HEADER PREFIX NAME...)
#
# sets PREFIX_NAME in the caller for each `inline constexpr ... NAME = value;`
# of HEADER: a number as it stands, a string with its quotes (the resource
# compiler reads the same literal), a rectangle {x, y, cx, cy} as
# "x, y, cx, cy".
function(kelvane_read_constants header prefix)
  file(READ "${header}" text)
  foreach(name IN LISTS ARGN)
    if(NOT text MATCHES "inline constexpr [A-Za-z_: ]+ ${name}(\\[\\])? = ([^\n]*);")
      message(FATAL_ERROR "${header} has no constant ${name}")
    endif()
    set(value "${CMAKE_MATCH_2}")
    if(value MATCHES "^{(.*)}$")
      set(value "${CMAKE_MATCH_1}")
    endif()
    set(${prefix}_${name} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()
