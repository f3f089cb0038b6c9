// The keywords of one run.
//
// The table is filled once per run, box rows first and then the rows of
// "kelvane.ini", and only read afterwards. The two sources follow different
// rules: spaces are dropped from box rows and kept in file rows, and only the
// file knows comment lines ("//" as its first two bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "filter/limits.h"

namespace kelvane {

class CStdioFile;

struct KeywordTable {
  // Rows 0 to count - 1 are in use, each a NUL-terminated string of at most
  // kKeywordRowSize - 1 bytes. An empty row is a row: it counts toward the
  // limit and matches nothing.
  char rows[kKeywordRows][kKeywordRowSize];
  int32_t count;
};

// Appends the rows of the keyword box's text (line breaks CR LF). A space is
// dropped wherever it stands; a CR, or a byte followed by a LF, ends the row
// and the byte after it is skipped. A row longer than kKeywordRowSize - 1
// bytes is cut; rows beyond the table's last are ignored. An empty text adds
// no row.
void AddBoxKeywords(KeywordTable& table, const char* boxText);

// Reads the keyword file from its current position to its end, one row per
// piece of at most 99 bytes that does not begin with "//", every LF left out.
// Rows beyond the table's last are read and ignored. Does not close the file;
// read failures are raised by the file.
void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile);

// What becomes of one row of the keyword file (its bytes, every LF left
// out): true with the row's new bytes in out, or false when the row is
// dropped.
using FileRowConverter = std::function<bool(std::string_view row, std::string& out)>;

// Sees each piece of the keyword file as it is read, up to its first NUL,
// before the rules above take it: the option lines are read here.
using FilePieceObserver = std::function<void(std::string_view piece)>;

// As above, each row handed to convert first: a dropped row takes no place
// in the table, and a converted one longer than kKeywordRowSize - 1 bytes is
// cut. observe, when given, sees every piece first.
void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile, const FileRowConverter& convert,
                     const FilePieceObserver& observe = nullptr);

}  // namespace kelvane
