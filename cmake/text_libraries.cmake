# The text libraries of the filtering options: PCRE2 (8-bit) for patterns
# and utf8proc for folding, as imported targets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
