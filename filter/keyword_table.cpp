#include "filter/keyword_table.h"

#include <cstddef>

#include "platform/stdio_file.h"

namespace kelvane {
namespace {

constexpr char kSpace = ' ';
constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Builds one row at a time in the table: bytes past the row's room are
// dropped, and rows past the table's end are built nowhere.
class RowWriter {
 public:
  explicit RowWriter(KeywordTable& table) : m_table(table) {}

  void Append(char c) {
    if (m_length < kKeywordRowSize - 1) m_scratch[m_length++] = c;
  }

  void Finish() {
    if (m_table.count < kKeywordRows) {
      char* row = m_table.rows[m_table.count];
      for (int32_t i = 0; i < m_length; ++i) row[i] = m_scratch[i];
      row[m_length] = '\0';
      ++m_table.count;
    }
    m_length = 0;
  }

 private:
  KeywordTable& m_table;
  char m_scratch[kKeywordRowSize];
  int32_t m_length = 0;
};

}  // namespace

void AddBoxKeywords(KeywordTable& table, const char* boxText) {
  // An empty box has no row to end, not even an empty one.
  if (boxText[0] == '\0') return;
  RowWriter row(table);
  bool lastWasRowEnd = false;
  for (const char* p = boxText; *p != '\0'; ++p) {
    if (*p == kSpace) continue;
    if (*p == kCR || p[1] == kLF) {
      row.Finish();
      lastWasRowEnd = true;
      // The byte after the row end is skipped, whatever it is, but never the
      // terminator: a text that ends in its row-ending byte ends there.
      if (p[1] != '\0') ++p;
      continue;
    }
    row.Append(*p);
    lastWasRowEnd = false;
  }
  if (!lastWasRowEnd) row.Finish();
}

void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile) {
  AddFileKeywords(table, keywordFile, [](std::string_view row, std::string& out) {
    out.assign(row);
    return true;
  });
}

void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile, const FileRowConverter& convert,
                     const FilePieceObserver& observe) {
  char piece[kKeywordPieceLimit];
  std::string bytes;
  std::string converted;
  while (keywordFile.ReadString(piece, kKeywordPieceLimit) != nullptr) {
    if (observe) observe(piece);
    if (piece[0] == '/' && piece[1] == '/') continue;
    bytes.clear();
    for (const char* p = piece; *p != '\0'; ++p) {
      if (*p != kLF) bytes += *p;
    }
    converted.clear();
    if (!convert(bytes, converted)) continue;
    RowWriter row(table);
    for (char c : converted) row.Append(c);
    row.Finish();
  }
}

}  // namespace kelvane
