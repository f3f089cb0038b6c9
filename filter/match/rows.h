// What every strategy reads of the rows and of the text: pairs and words of
// bytes, how common a byte is in a thread log, and the cheapest window of a
// row by such a measure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filter/keyword_table.h"
#include "filter/match/matcher.h"

namespace kelvane::match {

// A pair of bytes as a 16-bit value in the machine's own byte order, with
// one load and nothing else: the build and the scan agree on the order, and
// any order keeps the pairs a thread log is made of within the first level
// cache.
inline std::size_t LoadPair(const void* bytes) {
  uint16_t pair;
  std::memcpy(&pair, bytes, sizeof pair);
  return pair;
}

inline uint32_t LoadWord(const void* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline const unsigned char* RowBytes(const KeywordMatcher& m, int32_t row) {
  return reinterpret_cast<const unsigned char*>(m.rows[row]);
}

// 2 for the bytes a thread log is full of, 0 for the others.
int32_t Commonness(unsigned char c);

// The cost of looking for a row by the pair at bytes[o]: rows that share
// the pair (shared, counted over all rows) and bytes a thread log is full of
// both make it worse.
inline int32_t PairCost(const unsigned char* bytes, int32_t o, int32_t shared) {
  return 4 * shared + Commonness(bytes[o]) + Commonness(bytes[o + 1]);
}

// The first start o from 0 to last of the window of width places whose
// places' costs (placeCost(j) for j from o to o + width - 1) add up to the
// least.
template <typename PlaceCost>
int32_t CheapestWindow(int32_t last, int32_t width, PlaceCost placeCost) {
  int32_t best = 0;
  int32_t bestCost = 0;
  for (int32_t o = 0; o <= last; ++o) {
    int32_t cost = 0;
    for (int32_t j = o; j < o + width; ++j) cost += placeCost(j);
    if (o == 0 || cost < bestCost) {
      best = o;
      bestCost = cost;
    }
  }
  return best;
}

// Copies the non-empty rows, and gives the length of the shortest, 0 for
// none. With oneByteRowsApart the rows of one byte go to the byte rows.
int32_t CopyRows(KeywordMatcher& m, const KeywordTable& table, bool oneByteRowsApart);

// The entry of row that sees it through the pair (or four bytes) at offset.
Entry MakeEntry(const KeywordMatcher& m, int16_t next, int32_t row, int32_t offset);

}  // namespace kelvane::match
