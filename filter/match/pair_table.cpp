#include "filter/match/pair_table.h"

#include <algorithm>
#include <cstring>

#include "filter/match/place_table.h"
#include "filter/match/rows.h"

namespace kelvane::match {
namespace {

// Its bits say how a marked pair met at offset i is checked before its
// entries are walked: bit d (d of 0 to 2) when some entry's row has four
// bytes at its offset less d, which are then looked up in quads at i - d;
// kUnchecked when some entry's row has fewer than four bytes.
constexpr uint8_t kUnchecked = 0x80;

// The bit of quads for the four bytes word that lie d bytes before a marked
// pair.
inline std::size_t QuadBit(uint32_t word, uint32_t d) { return (QuadSlot(word) ^ d * 0x3C6Fu) & 0xFFFFu; }

inline bool QuadMarked(const KeywordMatcher& m, std::size_t bit) { return (m.quads[bit >> 6] >> (bit & 63) & 1u) != 0; }

// Compares, in full, each row that has the pair v at some offset with the
// text where that row would begin if the scan met v at position i.
// Out of line: it runs seldom, and inlined in every round it would crowd
// the registers of the scan loop.
[[gnu::noinline]] bool EntryRowOccursAt(const KeywordMatcher& m, std::size_t v, const char* text, std::size_t length,
                                        std::size_t i) {
  for (int32_t e = m.first[v]; e >= 0; e = m.entries[e].next) {
    const Entry& entry = m.entries[e];
    if (entry.offset > i) continue;
    const std::size_t start = i - entry.offset;
    const std::size_t n = entry.length;
    if (n > length - start) continue;
    // Rows of four bytes or more are first tried on their first four, which
    // turns away nearly every pair that is marked for another row.
    if (n >= 4) {
      if (LoadWord(text + start) != entry.head) continue;
      if (std::memcmp(text + start + 4, m.rows[entry.row] + 4, n - 4) == 0) return true;
    } else if (std::memcmp(text + start, m.rows[entry.row], n) == 0) {
      return true;
    }
  }
  return false;
}

// Whether the rest of a row, after its first four bytes, follows them at
// start. Out of line, for the same reason as EntryRowOccursAt; it runs only
// when the four bytes agree.
[[gnu::noinline]] bool RowRestFollows(const KeywordMatcher& m, const Entry& entry, const char* text,
                                      std::size_t start) {
  return std::memcmp(text + start + 4, m.rows[entry.row] + 4, entry.length - 4u) == 0;
}

// Whether some row of the entries of the marked pair met at i may occur
// there, by its four bytes around the pair.
[[gnu::noinline]] bool QuadsAllowAt(const KeywordMatcher& m, std::size_t v, const char* text, std::size_t length,
                                    std::size_t i) {
  const unsigned how = m.marked[v];
  if ((how & kUnchecked) != 0) return true;
  for (uint32_t d = 0; d < 3; ++d) {
    if ((how >> d & 1u) == 0 || d > i || i - d + 4 > length) continue;
    if (QuadMarked(m, QuadBit(LoadWord(text + i - d), d))) return true;
  }
  return false;
}

// Whether a row that has the marked pair v occurs where the scan met it, at
// position i. The one row of a pair that no other has is compared here.
inline bool MarkedPairRowOccursAt(const KeywordMatcher& m, std::size_t v, const char* text, std::size_t length,
                                  std::size_t i) {
  const Entry& entry = m.entries[m.first[v]];
  if (entry.alone == 0) return QuadsAllowAt(m, v, text, length, i) && EntryRowOccursAt(m, v, text, length, i);
  if (entry.offset > i || i + entry.tail > length) return false;
  const std::size_t start = i - entry.offset;
  if (LoadWord(text + start) != entry.head) return false;
  return RowRestFollows(m, entry, text, start);
}

// The scan with the stride fixed at compile time.
template <std::size_t Stride>
struct PairTableScan {
  static bool Holds(const KeywordMatcher& m, const char* piece, std::size_t length) {
    const auto* text = reinterpret_cast<const unsigned char*>(piece);
    // Every pair at a visited offset lies wholly inside the piece. Eight
    // offsets per round while eight remain, since nearly every look-up
    // misses and the loop's own bookkeeping would otherwise cost as much as
    // they do. The look-ups stay separate branches: a table of 64 KiB is
    // larger than the first level cache, and a predicted miss lets the next
    // load start.
    constexpr std::size_t kRound = 8;
    std::size_t i = 0;
    if (length > (kRound - 1) * Stride + 1) {
      for (const std::size_t end = length - (kRound - 1) * Stride - 1; i < end; i += kRound * Stride) {
        const unsigned char* at = text + i;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < kRound; ++k) {
          const std::size_t v = LoadPair(at + k * Stride);
          if (m.marked[v] != 0 && MarkedPairRowOccursAt(m, v, piece, length, i + k * Stride)) return true;
        }
      }
    }
    for (; i + 1 < length; i += Stride) {
      const std::size_t v = LoadPair(text + i);
      if (m.marked[v] != 0 && MarkedPairRowOccursAt(m, v, piece, length, i)) return true;
    }
    return false;
  }
};

// How often, in 4096ths of a thread log's offsets, the pair a b may be met
// there: the lead byte of UTF-8 kana with its second byte (E3 81 to E3 83)
// at one offset in 8 to 30 of a Japanese UTF-8 log, a pair of other common
// bytes (digits, "ID") about once a header line, one of a single common
// byte now and then.
int32_t PairShare(unsigned char a, unsigned char b) {
  if (a == 0xE3 && b >= 0x81 && b <= 0x83) return 256;
  const int32_t common = (Commonness(a) != 0 ? 1 : 0) + (Commonness(b) != 0 ? 1 : 0);
  return common == 2 ? 32 : common == 1 ? 8 : 1;
}

// Each row takes the window of stride pairs whose pairs the fewest other
// rows share and the log holds least often, so that a marked pair seldom
// sends the scan to compare. The counts of sharing rows are kept in marked
// for the moment, saturating.
void ChoosePairWindows(KeywordMatcher& m, int32_t stride, uint8_t* windowStart) {
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    for (int32_t o = 0; o + 1 < m.lengths[row]; ++o) {
      uint8_t& shared = m.marked[LoadPair(bytes + o)];
      if (shared < 255) ++shared;
    }
  }
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    windowStart[row] = static_cast<uint8_t>(CheapestWindow(m.lengths[row] - 1 - stride, stride, [&](int32_t j) {
      return PairCost(bytes, j, m.marked[LoadPair(bytes + j)]);
    }));
  }
  std::memset(m.marked, 0, sizeof m.marked);
}

// The entry of a pair that no other entry has, of a row of four bytes or
// more, is compared by the scan itself. Every other entry's row gives the
// check of its four bytes around the pair: from the pair on where the row
// holds them, else its last four.
void MarkChecks(KeywordMatcher& m, int32_t used) {
  std::memset(m.quads, 0, sizeof m.quads);
  for (int32_t e = 0; e < used; ++e) {
    Entry& entry = m.entries[e];
    const unsigned char* bytes = RowBytes(m, entry.row);
    const std::size_t v = LoadPair(bytes + entry.offset);
    entry.alone = m.first[v] == e && entry.next < 0 && entry.length >= 4 ? 1 : 0;
    if (entry.length < 4) {
      m.marked[v] |= kUnchecked;
      continue;
    }
    const int32_t from = std::min<int32_t>(entry.offset, entry.length - 4);
    const auto d = static_cast<uint32_t>(entry.offset - from);
    m.marked[v] |= static_cast<uint8_t>(1u << d);
    const std::size_t bit = QuadBit(LoadWord(bytes + from), d);
    m.quads[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
}

}  // namespace

void BuildPairTable(KeywordMatcher& m, int32_t stride) {
  ClearPlaceTable(m, stride);
  m.scan = ScanOfStride<PairTableScan>(stride);
  uint8_t windowStart[kKeywordRows] = {};
  ChoosePairWindows(m, stride, windowStart);
  int32_t used = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    for (int32_t offset = windowStart[row]; offset < windowStart[row] + stride; ++offset) {
      AddPlace(m, used, LoadPair(bytes + offset), row, offset);
    }
  }
  MarkChecks(m, used);
}

// Each distinct pair is met as PairShare says.
int64_t PairTableCost(const KeywordMatcher& m) {
  int64_t met = 0;
  for (int32_t e = 0; e < m.rowCount * m.stride; ++e) {
    const Entry& entry = m.entries[e];
    const unsigned char* bytes = RowBytes(m, entry.row) + entry.offset;
    if (m.first[LoadPair(bytes)] == e) met += PairShare(bytes[0], bytes[1]);
  }
  return ScanCost(3, m.stride, met);
}

}  // namespace kelvane::match
