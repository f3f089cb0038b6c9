#include "filter/match/rows.h"

#include <algorithm>

namespace kelvane::match {

// Bytes that a Shift-JIS thread log is full of: the lead bytes of kana and
// punctuation, digits, and what every header line holds ("ID:", the date's
// slashes, spaces). A window of pairs made of them would send the scan to
// compare rows at nearly every step.
// In a UTF-8 log, every kana and kanji begins with one of 0xE3 to 0xE9.
int32_t Commonness(unsigned char c) {
  if (c >= 0x81 && c <= 0x83) return 2;
  if (c >= 0xE3 && c <= 0xE9) return 2;
  if (c >= '0' && c <= '9') return 2;
  switch (c) {
    case ' ':
    case '\n':
    case ':':
    case '/':
    case '.':
    case '>':
    case 'I':
    case 'D':
      return 2;
    default:
      return 0;
  }
}

int32_t CopyRows(KeywordMatcher& m, const KeywordTable& table, bool oneByteRowsApart) {
  const int32_t count = std::clamp<int32_t>(table.count, 0, kKeywordRows);
  m.rowCount = 0;
  m.byteRowCount = 0;
  std::memset(m.byteMarked, 0, sizeof m.byteMarked);
  int32_t shortest = 0;
  for (int32_t row = 0; row < count; ++row) {
    const std::size_t n = strnlen(table.rows[row], kKeywordRowSize - 1);
    if (n == 0) continue;  // an empty row matches nothing
    if (oneByteRowsApart && n == 1) {
      const auto c = static_cast<unsigned char>(table.rows[row][0]);
      if (m.byteMarked[c] == 0) m.byteRows[m.byteRowCount++] = c;
      m.byteMarked[c] = 1;
      continue;
    }
    std::memcpy(m.rows[m.rowCount], table.rows[row], n);
    m.rows[m.rowCount][n] = '\0';
    m.lengths[m.rowCount] = static_cast<int32_t>(n);
    if (shortest == 0 || static_cast<int32_t>(n) < shortest) shortest = static_cast<int32_t>(n);
    ++m.rowCount;
  }
  return shortest;
}

Entry MakeEntry(const KeywordMatcher& m, int16_t next, int32_t row, int32_t offset) {
  static_assert(kKeywordRowSize <= 256 && kKeywordRows <= 256, "a row's length and number fit a byte");
  const int32_t n = m.lengths[row];
  return {next,
          static_cast<uint8_t>(row),
          static_cast<uint8_t>(offset),
          static_cast<uint8_t>(n),
          static_cast<uint8_t>(n - offset),
          0,
          n >= 4 ? LoadWord(m.rows[row]) : 0,
          n - offset >= 4 ? LoadWord(m.rows[row] + offset) : 0};
}

}  // namespace kelvane::match
