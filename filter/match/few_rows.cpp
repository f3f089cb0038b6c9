/*
 * Tells whether a text holds one of the rows by seeking one chosen pair of bytes from each.
 * BuildFewRows must run first, since it stores each row's pair and offset in the matcher. FewRowAt
 * then compares a whole row only where its pair fits, for the plain scan and the vector scans
 * alike.
 */
#include "filter/match/few_rows.h"

#include <cstring>

#include "filter/match/rows.h"

namespace kelvane::match {
namespace {

// How many places of the rows hold pair: with so few rows they are counted
// directly.
int32_t RowsPlacesOf(const KeywordMatcher& m, std::size_t pair) {
  int32_t n = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    for (int32_t o = 0; o + 1 < m.lengths[row]; ++o) n += LoadPair(bytes + o) == pair ? 1 : 0;
  }
  return n;
}

}  // namespace

void BuildFewRows(KeywordMatcher& m) {
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    // A row of 5 bytes has pairs at offsets 0 to 3, hence length - 2.
    const int32_t best = CheapestWindow(
        m.lengths[row] - 2, 1, [&](int32_t o) { return PairCost(bytes, o, RowsPlacesOf(m, LoadPair(bytes + o))); });
    m.fewFirst[row] = bytes[best];
    m.fewSecond[row] = bytes[best + 1];
    m.fewOffset[row] = best;
  }
}

bool FewRowAt(const KeywordMatcher& m, const char* text, std::size_t length, std::size_t i) {
  for (int32_t r = 0; r < m.rowCount; ++r) {
    if (static_cast<unsigned char>(text[i]) != m.fewFirst[r] ||
        static_cast<unsigned char>(text[i + 1]) != m.fewSecond[r]) {
      continue;
    }
    const auto offset = static_cast<std::size_t>(m.fewOffset[r]);
    // With offset 3 and i = 2 the row would begin before the text, and the unsigned i - offset
    // would wrap.
    if (offset > i) continue;
    const std::size_t start = i - offset;
    const auto n = static_cast<std::size_t>(m.lengths[r]);
    if (n <= length - start && std::memcmp(text + start, m.rows[r], n) == 0) return true;
  }
  return false;
}

bool FewRowsHoldPlain(const KeywordMatcher& m, const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (FewRowAt(m, text, length, i)) return true;
  }
  return false;
}

}  // namespace kelvane::match
