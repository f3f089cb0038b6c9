/*
 * Resets the slot table and pushes entries onto the front of slot chains; callers set the marks
 * themselves.
 */
#include "filter/match/place_table.h"

#include <cstring>

#include "filter/match/rows.h"

namespace kelvane::match {

void ClearPlaceTable(KeywordMatcher& m, int32_t stride) {
  m.stride = stride;
  std::memset(m.marked, 0, sizeof m.marked);
  // Bytes of 0xFF make every int16_t -1, which ends a chain.
  std::memset(m.first, -1, sizeof m.first);
}

void AddPlace(KeywordMatcher& m, int32_t& used, std::size_t slot, int32_t row, int32_t offset) {
  m.entries[used] = MakeEntry(m, m.first[slot], row, offset);
  m.first[slot] = static_cast<int16_t>(used);
  ++used;
}

}  // namespace kelvane::match
