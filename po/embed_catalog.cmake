# Writes a compiled message catalog (.mo) into a C++ source as the bytes of
# an array, for a build whose C library has no message catalogs (Windows):
#   cmake -DCATALOG=ja.mo -DOUTPUT=ja_catalog.cpp -P embed_catalog.cmake
file(READ "${CATALOG}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR count "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from po/ja.po by po/embed_catalog.cmake; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace kelvane {\n\n"
  "extern const char kJapaneseCatalog[];\n"
  "extern const std::size_t kJapaneseCatalogSize;\n\n"
  "const char kJapaneseCatalog[] = {\n  ${bytes}\n};\n"
  "const std::size_t kJapaneseCatalogSize = ${count};\n\n"
  "}  // namespace kelvane\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
