#include "filter/match/quad_table.h"

#include <algorithm>
#include <cstring>

#include "filter/match/place_table.h"
#include "filter/match/rows.h"

namespace kelvane::match {
namespace {

constexpr int32_t kPlacesOfRow = kKeywordRowSize - 4;

inline uint16_t QuadSlotAt(const KeywordMatcher& m, int32_t row, int32_t offset) {
  return static_cast<uint16_t>(QuadSlot(LoadWord(m.rows[row] + offset)));
}

// Whether a row whose four bytes at some offset are word, which the scan
// met at position i, occurs there. Out of line, as candidates are few.
[[gnu::noinline]] bool QuadRowOccursAt(const KeywordMatcher& m, std::size_t slot, uint32_t word, const char* text,
                                       std::size_t length, std::size_t i) {
  for (int32_t e = m.first[slot]; e >= 0; e = m.entries[e].next) {
    const Entry& entry = m.entries[e];
    if (entry.quad != word || entry.offset > i) continue;
    const std::size_t start = i - entry.offset;
    const std::size_t n = entry.length;
    // Every row here has four bytes or more; its first four turn away
    // most places where only the four bytes of the look-up agree.
    if (n > length - start || LoadWord(text + start) != entry.head) continue;
    if (std::memcmp(text + start + 4, m.rows[entry.row] + 4, n - 4) == 0) return true;
  }
  return false;
}

// The scan, as the pair table's: the four bytes at every visited offset lie
// wholly inside the piece.
template <std::size_t Stride>
struct QuadTableScan {
  static bool Holds(const KeywordMatcher& m, const char* piece, std::size_t length) {
    if (length < 4) return false;
    const std::size_t last = length - 4;
    constexpr std::size_t kRound = 8;
    std::size_t i = 0;
    for (; i + (kRound - 1) * Stride <= last; i += kRound * Stride) {
#pragma GCC unroll 8
      for (std::size_t k = 0; k < kRound; ++k) {
        const uint32_t word = LoadWord(piece + i + k * Stride);
        const std::size_t slot = QuadSlot(word);
        if (m.marked[slot] != 0 && QuadRowOccursAt(m, slot, word, piece, length, i + k * Stride)) return true;
      }
    }
    for (; i <= last; i += Stride) {
      const uint32_t word = LoadWord(piece + i);
      const std::size_t slot = QuadSlot(word);
      if (m.marked[slot] != 0 && QuadRowOccursAt(m, slot, word, piece, length, i)) return true;
    }
    return false;
  }
};

// The number of places of four bytes of all rows that share each one's
// slot, by place (row * kPlacesOfRow + offset), saturating: each place as
// its slot above its number, sorted so that the places of one slot lie
// together.
void CountSharedPlaces(const KeywordMatcher& m, uint8_t* shared) {
  uint32_t places[kKeywordRows * kPlacesOfRow];
  int32_t count = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    for (int32_t o = 0; o + 4 <= m.lengths[row]; ++o) {
      places[count++] =
          static_cast<uint32_t>(QuadSlotAt(m, row, o)) << 16 | static_cast<uint32_t>(row * kPlacesOfRow + o);
    }
  }
  std::sort(places, places + count);
  for (int32_t e = 0; e < count;) {
    int32_t end = e + 1;
    while (end < count && places[end] >> 16 == places[e] >> 16) ++end;
    for (int32_t f = e; f < end; ++f) shared[places[f] & 0xFFFFu] = static_cast<uint8_t>(std::min(end - e, 255));
    e = end;
  }
}

// How often the scan meets the slots of the windows, in 4096ths of its
// offsets: a slot of one row's four bytes is met as often as any of the
// 65536; four bytes that several rows share are a word the log is likely
// made of, met at every 128th offset, and all the slot's entries are walked.
int64_t SlotsMet(uint16_t* windows, int32_t count) {
  std::sort(windows, windows + count);
  int64_t met = 0;
  for (int32_t e = 0; e < count;) {
    int32_t end = e + 1;
    while (end < count && windows[end] == windows[e]) ++end;
    const int64_t chain = end - e;
    met += chain == 1 ? 1 : 32 * chain * chain;
    e = end;
  }
  return met / 16 + (met % 16 != 0 ? 1 : 0);
}

}  // namespace

// Each row takes the window of stride consecutive places of four bytes
// that the fewest other rows share and the log holds least, as the pair
// table chooses its pairs: any stride consecutive ones do, since an
// occurrence puts one of them at an offset the scan visits.
void PlanQuadTable(const KeywordMatcher& m, int32_t stride, QuadPlan& plan) {
  uint8_t shared[kKeywordRows * kPlacesOfRow]{};
  CountSharedPlaces(m, shared);
  uint16_t windows[kEntries];  // the slots the windows mark
  int32_t chosen = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    const int32_t best = CheapestWindow(m.lengths[row] - 3 - stride, stride, [&](int32_t j) {
      int32_t cost = 4 * shared[row * kPlacesOfRow + j];
      for (int32_t b = j; b < j + 4; ++b) cost += Commonness(bytes[b]);
      return cost;
    });
    plan.windowStart[row] = static_cast<uint8_t>(best);
    for (int32_t j = best; j < best + stride; ++j) windows[chosen++] = QuadSlotAt(m, row, j);
  }
  plan.cost = ScanCost(5, stride, SlotsMet(windows, chosen));
}

void BuildQuadTable(KeywordMatcher& m, int32_t stride, const QuadPlan& plan) {
  ClearPlaceTable(m, stride);
  m.scan = ScanOfStride<QuadTableScan>(stride);
  int32_t used = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    for (int32_t offset = plan.windowStart[row]; offset < plan.windowStart[row] + stride; ++offset) {
      const std::size_t slot = QuadSlotAt(m, row, offset);
      m.marked[slot] = 1;
      AddPlace(m, used, slot, row, offset);
    }
  }
}

}  // namespace kelvane::match
