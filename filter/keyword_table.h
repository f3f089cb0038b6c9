// The keywords of one run.
//
// The table is filled once per run, box rows first and then the rows of
// "kelvane.ini", and only read afterwards. The two sources follow different
// rules: spaces are dropped from box rows and kept in file rows, and only the
// file knows comment lines ("//" as a line's first two bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/limits.h"
#include "platform/text_encoding.h"

namespace kelvane {

class CStdioFile;

struct KeywordTable {
  // Rows 0 to count - 1 are in use, each a NUL-terminated string of at most
  // kKeywordRowSize - 1 bytes. An empty row is a row: it counts toward the
  // limit and matches nothing.
  char rows[kKeywordRows][kKeywordRowSize];
  int32_t count;
};

// What a source of rows left out of the table, for the user to be told.
struct KeywordReport {
  struct DroppedRow {
    int32_t number;    // a box row's number, or the keyword file's line, from 1
    std::string text;  // the row as given: the box's UTF-8, the file's bytes
    bool invalid;      // it held bytes that are no text (else: a character the log lacks)
  };
  std::vector<DroppedRow> dropped;
  int32_t ignoredRows = 0;      // rows past the table's last
  int32_t firstIgnoredRow = 0;  // the first of them, numbered as dropped rows are
};

// Appends the rows of the keyword box's text (line breaks CR LF). A space is
// dropped wherever it stands; a CR, or a byte followed by a LF, ends the row
// and the byte after it is skipped. A row longer than kKeywordRowSize - 1
// bytes is cut; rows beyond the table's last are ignored. An empty text adds
// no row.
void AddBoxKeywords(KeywordTable& table, const char* boxText);

// One row of box text as the box rules make it.
struct BoxRow {
  std::string bytes;  // its bytes, spaces dropped
  bool unable;        // it took a byte that unable marks
  std::size_t start;  // the text's bytes from start to end are the row's,
  std::size_t end;    // its row-ending byte and the byte skipped not among them
};

// The rows of text (seen up to its first NUL) by the rules of
// AddBoxKeywords, uncut. unable, when given, marks bytes of text (one flag
// a byte) that no row may take: a row that takes one is marked unable.
std::vector<BoxRow> SplitBoxRows(std::string_view text, const std::vector<bool>* unable = nullptr);

// Appends row to the table, cut to kKeywordRowSize - 1 bytes where it is
// longer; false, with nothing written, when the table is full.
bool AppendKeywordRow(KeywordTable& table, std::string_view row);

// What becomes of one row of the keyword file (its bytes, every LF left
// out): true with the row's new bytes in out, or false when the row is
// dropped.
using FileRowConverter = std::function<bool(std::string_view row, std::string& out)>;

// How the keyword file's lines become rows.
struct FileRowRules {
  // A piece of a line never ends inside a character of this encoding: the
  // character that would be cut begins the next piece.
  TextEncoding fileEncoding = TextEncoding::kCp932;
  // A row over kKeywordRowSize - 1 bytes is cut at its last whole character
  // of this encoding within them.
  TextEncoding rowEncoding = TextEncoding::kCp932;
  // Each row is handed to it first when it is set: a dropped row takes no
  // place in the table.
  FileRowConverter convert;
  // Sees each piece as it is read, up to its first NUL, comments too,
  // before the rules above take it: the option lines are read here.
  std::function<void(std::string_view piece)> observe;
};

// Reads the keyword file from its current position to its end, one row per
// piece of at most 99 bytes, every LF left out. A line whose first two bytes
// are "//" is a comment in all its pieces; a later piece of another line
// that begins with "//" gives no row either. Rows beyond the table's last are read and
// ignored. Does not close the file; read failures are raised by the file.
// What is left out is added to report when it is given.
void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile, const FileRowRules& rules = {},
                     KeywordReport* report = nullptr);

}  // namespace kelvane
