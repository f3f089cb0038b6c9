#include "filter/keyword_matcher.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/simd.h"

#if KELVANE_SSE2
#include <immintrin.h>
#endif

namespace kelvane {
namespace {

inline bool IsMarked(const KeywordMatcher& m, std::size_t v) { return m.marked[v] != 0; }

// A pair of bytes as a 16-bit value in the machine's own byte order, with
// one load and nothing else: the build and the scan agree on the order, and
// any order keeps the pairs a thread log is made of within the first level
// cache.
inline std::size_t LoadPair(const unsigned char* text) {
  uint16_t pair;
  std::memcpy(&pair, text, sizeof pair);
  return pair;
}

inline uint32_t LoadWord(const void* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Bytes that a Shift-JIS thread log is full of: the lead bytes of kana and
// punctuation, digits, and what every header line holds ("ID:", the date's
// slashes, spaces). A window of pairs made of them would send the scan to
// compare rows at nearly every step.
// In a UTF-8 log, every kana and kanji begins with one of 0xE3 to 0xE9.
int Commonness(unsigned char c) {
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

// Compares, in full, each row that has the value v at some offset with the
// text where that row would begin if the scan met v at position i.
// Out of line: it runs seldom, and inlined four times it would crowd the
// registers of the scan loop.
[[gnu::noinline]] bool EntryRowOccursAt(const KeywordMatcher& m, std::size_t v, const char* text, std::size_t length,
                                        std::size_t i) {
  for (int32_t e = m.first[v]; e >= 0; e = m.entries[e].next) {
    const KeywordMatcher::Entry& entry = m.entries[e];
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
// start. Out of line, for the same reason as EntryRowOccursAt; it runs only when
// the four bytes agree.
[[gnu::noinline]] bool RowRestFollows(const KeywordMatcher& m, const KeywordMatcher::Entry& entry, const char* text,
                                      std::size_t start) {
  return std::memcmp(text + start + 4, m.rows[entry.row] + 4, entry.length - 4u) == 0;
}

// The slot of four bytes word in a table of 65536.
inline std::size_t QuadSlot(uint32_t word) { return (word * 0x9E3779B1u) >> 16; }

// The bit of quads for the four bytes word that lie d bytes before a marked
// pair.
inline std::size_t QuadBit(uint32_t word, uint32_t d) { return (QuadSlot(word) ^ d * 0x3C6Fu) & 0xFFFFu; }

inline bool QuadMarked(const KeywordMatcher& m, std::size_t bit) { return (m.quads[bit >> 6] >> (bit & 63) & 1u) != 0; }

// Whether some row of the entries of the marked pair met at i may occur
// there, by its four bytes around the pair.
[[gnu::noinline]] bool QuadsAllowAt(const KeywordMatcher& m, std::size_t v, const char* text, std::size_t length,
                                    std::size_t i) {
  const unsigned how = m.marked[v];
  if ((how & KeywordMatcher::kUnchecked) != 0) return true;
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
  const KeywordMatcher::Entry& entry = m.entries[m.first[v]];
  if (entry.alone == 0) return QuadsAllowAt(m, v, text, length, i) && EntryRowOccursAt(m, v, text, length, i);
  if (entry.offset > i || i + entry.tail > length) return false;
  const std::size_t start = i - entry.offset;
  if (LoadWord(text + start) != entry.head) return false;
  return RowRestFollows(m, entry, text, start);
}

// Whether one of the few rows occurs with its chosen pair at offset i of the
// text.
bool FewRowAt(const KeywordMatcher& m, const char* text, std::size_t length, std::size_t i) {
  for (int32_t r = 0; r < m.rowCount; ++r) {
    if (static_cast<unsigned char>(text[i]) != m.fewFirst[r] ||
        static_cast<unsigned char>(text[i + 1]) != m.fewSecond[r]) {
      continue;
    }
    const auto offset = static_cast<std::size_t>(m.fewOffset[r]);
    if (offset > i) continue;
    const std::size_t start = i - offset;
    const auto n = static_cast<std::size_t>(m.lengths[r]);
    if (n <= length - start && std::memcmp(text + start, m.rows[r], n) == 0) return true;
  }
  return false;
}

#if KELVANE_SSE2
// The offsets at..at + 31 of text where one of the few rows has its pair.
template <int32_t Rows>
KELVANE_TARGET_AVX2 inline uint32_t FewPairsAtAvx2(const __m256i* first, const __m256i* second, const char* at) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
  __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(a, first[0]), _mm256_cmpeq_epi8(b, second[0]));
  for (int32_t r = 1; r < Rows; ++r) {
    hit = _mm256_or_si256(hit, _mm256_and_si256(_mm256_cmpeq_epi8(a, first[r]), _mm256_cmpeq_epi8(b, second[r])));
  }
  return static_cast<uint32_t>(_mm256_movemask_epi8(hit));
}

// FewRowsHold below, 32 offsets at a time; length is at least 33.
template <int32_t Rows>
KELVANE_TARGET_AVX2 bool FewRowsHoldAvx2(const KeywordMatcher& m, const char* text, std::size_t length) {
  __m256i first[Rows];
  __m256i second[Rows];
  for (int32_t r = 0; r < Rows; ++r) {
    first[r] = _mm256_set1_epi8(static_cast<char>(m.fewFirst[r]));
    second[r] = _mm256_set1_epi8(static_cast<char>(m.fewSecond[r]));
  }
  std::size_t i = 0;
  for (; i + 33 <= length; i += 32) {
    for (uint32_t bits = FewPairsAtAvx2<Rows>(first, second, text + i); bits != 0; bits &= bits - 1) {
      if (FewRowAt(m, text, length, i + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
    }
  }
  // The offsets left over are the last ones of a block that ends with the
  // text; its offsets before i were tried above.
  if (i + 1 < length) {
    const std::size_t at = length - 33;
    for (uint32_t bits = FewPairsAtAvx2<Rows>(first, second, text + at) >> (i - at) << (i - at); bits != 0;
         bits &= bits - 1) {
      if (FewRowAt(m, text, length, at + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
    }
  }
  return false;
}
#endif

// Rows is m.rowCount, fixed at compile time so that the compares of a block are
// unrolled and their constants stay in registers.
template <int32_t Rows>
bool FewRowsHold(const KeywordMatcher& m, const char* text, std::size_t length) {
  std::size_t i = 0;
#if KELVANE_SSE2
  if (m.level >= SimdLevel::kAvx2 && length >= 33) return FewRowsHoldAvx2<Rows>(m, text, length);
  // The pairs at offsets i to i + 15 take the bytes up to i + 16.
  __m128i first[Rows];
  __m128i second[Rows];
  for (int32_t r = 0; r < Rows; ++r) {
    first[r] = _mm_set1_epi8(static_cast<char>(m.fewFirst[r]));
    second[r] = _mm_set1_epi8(static_cast<char>(m.fewSecond[r]));
  }
  const auto pairsAt = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 1));
    __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(a, first[0]), _mm_cmpeq_epi8(b, second[0]));
    for (int32_t r = 1; r < Rows; ++r) {
      hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(a, first[r]), _mm_cmpeq_epi8(b, second[r])));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  if (length >= 17) {
    for (; i + 17 <= length; i += 16) {
      for (unsigned bits = pairsAt(i); bits != 0; bits &= bits - 1) {
        if (FewRowAt(m, text, length, i + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
      }
    }
    // The offsets left over are the last ones of a block that ends with the
    // text; its offsets before i were tried above.
    if (i + 1 < length) {
      const std::size_t at = length - 17;
      for (unsigned bits = pairsAt(at) >> (i - at) << (i - at); bits != 0; bits &= bits - 1) {
        if (FewRowAt(m, text, length, at + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
      }
    }
    return false;
  }
#endif
  for (; i + 1 < length; ++i) {
    if (FewRowAt(m, text, length, i)) return true;
  }
  return false;
}

// The scan of the pair table with the stride fixed at compile time, so that
// the pairs of the kRound offsets of a round are loaded from one pointer.
template <std::size_t Stride>
bool PairTableHolds(const KeywordMatcher& m, const char* piece, std::size_t length) {
  const auto* text = reinterpret_cast<const unsigned char*>(piece);
  // Every pair at a visited offset lies wholly inside the piece. Eight
  // offsets per round while eight remain, since nearly every look-up misses
  // and the loop's own bookkeeping would otherwise cost as much as they do.
  // The look-ups stay separate branches: a table of 64 KiB is larger than
  // the first level cache, and a predicted miss lets the next load start.
  constexpr std::size_t kRound = 8;
  std::size_t i = 0;
  if (length > (kRound - 1) * Stride + 1) {
    for (const std::size_t end = length - (kRound - 1) * Stride - 1; i < end; i += kRound * Stride) {
      const unsigned char* at = text + i;
#pragma GCC unroll 8
      for (std::size_t k = 0; k < kRound; ++k) {
        const std::size_t v = LoadPair(at + k * Stride);
        if (IsMarked(m, v) && MarkedPairRowOccursAt(m, v, piece, length, i + k * Stride)) return true;
      }
    }
  }
  for (; i + 1 < length; i += Stride) {
    const std::size_t v = LoadPair(text + i);
    if (IsMarked(m, v) && MarkedPairRowOccursAt(m, v, piece, length, i)) return true;
  }
  return false;
}

// Whether a row whose four bytes at some offset are word, which the scan
// met at position i, occurs there. Out of line, as candidates are few.
[[gnu::noinline]] bool QuadRowOccursAt(const KeywordMatcher& m, std::size_t slot, uint32_t word, const char* text,
                                       std::size_t length, std::size_t i) {
  for (int32_t e = m.first[slot]; e >= 0; e = m.entries[e].next) {
    const KeywordMatcher::Entry& entry = m.entries[e];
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

// The scan of the table of four bytes, as PairTableHolds scans pairs: the
// four bytes at every visited offset lie wholly inside the piece.
template <std::size_t Stride>
bool QuadTableHolds(const KeywordMatcher& m, const char* piece, std::size_t length) {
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

// The cost of looking for a row by the pair at bytes[o]: rows that share
// the pair (shared, counted over all rows) and bytes a thread log is full of
// both make it worse.
int32_t PairCost(const unsigned char* bytes, int32_t o, int32_t shared) {
  return 4 * shared + Commonness(bytes[o]) + Commonness(bytes[o + 1]);
}

// Copies the non-empty rows, and gives the length of the shortest, 0 for
// none. With oneByteRowsApart the rows of one byte go to the byte rows.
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

// The entry of row that sees it through the pair (or four bytes) at offset.
KeywordMatcher::Entry MakeEntry(const KeywordMatcher& m, int16_t next, int32_t row, int32_t offset) {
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

// Each of the few rows by its single rarest pair, looked for at every
// offset. With so few rows the pairs they share are counted directly.
void BuildFewPairs(KeywordMatcher& m) {
  const auto shared = [&m](uint32_t pair) {
    int32_t n = 0;
    for (int32_t row = 0; row < m.rowCount; ++row) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
      for (int32_t o = 0; o + 1 < m.lengths[row]; ++o) n += LoadPair(bytes + o) == pair ? 1 : 0;
    }
    return n;
  };
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
    int32_t best = 0;
    int32_t bestCost = 0;
    for (int32_t o = 0; o + 1 < m.lengths[row]; ++o) {
      const int32_t cost = PairCost(bytes, o, shared(static_cast<uint32_t>(LoadPair(bytes + o))));
      if (o == 0 || cost < bestCost) {
        best = o;
        bestCost = cost;
      }
    }
    m.fewFirst[row] = bytes[best];
    m.fewSecond[row] = bytes[best + 1];
    m.fewOffset[row] = best;
  }
}

// Any stride consecutive pairs of a row will do, since an occurrence puts
// one of them at an offset the scan visits. Each row takes the window whose
// pairs the fewest other rows share and the log holds least often, so that
// a marked pair seldom sends the scan to compare.
void BuildPairTable(KeywordMatcher& m, int32_t stride) {
  m.stride = stride;
  // The counts of sharing rows are kept in marked for the moment, saturating.
  std::memset(m.marked, 0, sizeof m.marked);
  std::memset(m.first, -1, sizeof m.first);
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
    for (int32_t o = 0; o + 1 < m.lengths[row]; ++o) {
      uint8_t& shared = m.marked[LoadPair(bytes + o)];
      if (shared < 255) ++shared;
    }
  }
  uint8_t windowStart[kKeywordRows] = {};
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
    const int32_t last = m.lengths[row] - 1 - stride;  // the last window start
    int32_t best = 0;
    int32_t bestCost = 0;
    for (int32_t o = 0; o <= last; ++o) {
      int32_t cost = 0;
      for (int32_t j = o; j < o + stride; ++j) cost += PairCost(bytes, j, m.marked[LoadPair(bytes + j)]);
      if (o == 0 || cost < bestCost) {
        best = o;
        bestCost = cost;
      }
    }
    windowStart[row] = static_cast<uint8_t>(best);
  }
  std::memset(m.marked, 0, sizeof m.marked);
  int32_t used = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
    for (int32_t offset = windowStart[row]; offset < windowStart[row] + stride; ++offset) {
      const std::size_t v = LoadPair(bytes + offset);
      m.entries[used] = MakeEntry(m, m.first[v], row, offset);
      m.first[v] = static_cast<int16_t>(used);
      ++used;
    }
  }
  // The entry of a pair that no other entry has, of a row of four bytes or
  // more, is compared by the scan itself. Every other entry's row gives the
  // check of its four bytes around the pair: from the pair on where the row
  // holds them, else its last four.
  std::memset(m.quads, 0, sizeof m.quads);
  for (int32_t e = 0; e < used; ++e) {
    KeywordMatcher::Entry& entry = m.entries[e];
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[entry.row]);
    const std::size_t v = LoadPair(bytes + entry.offset);
    entry.alone = m.first[v] == e && entry.next < 0 && entry.length >= 4 ? 1 : 0;
    if (entry.length < 4) {
      m.marked[v] |= KeywordMatcher::kUnchecked;
      continue;
    }
    const int32_t from = std::min<int32_t>(entry.offset, entry.length - 4);
    const auto d = static_cast<uint32_t>(entry.offset - from);
    m.marked[v] |= static_cast<uint8_t>(1u << d);
    const std::size_t bit = QuadBit(LoadWord(bytes + from), d);
    m.quads[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
}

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

// The estimated cost of a scan, in instructions for 4096 bytes of a
// thread log, given how often a visited offset meets a marked place (in
// 4096ths) and the entries walked there: a look-up of a pair costs about
// three instructions, of four bytes about five (stride is the scan's), and
// each entry walked about forty.
int64_t ScanCost(int64_t lookUp, int32_t stride, int64_t entriesMet) {
  constexpr int64_t kEntryWalked = 40;
  return (lookUp * 4096 + kEntryWalked * entriesMet) / stride;
}

// The pair table just built: each distinct pair is met as PairShare says.
int64_t PairTableCost(const KeywordMatcher& m) {
  int64_t met = 0;
  for (int32_t e = 0; e < m.rowCount * m.stride; ++e) {
    const KeywordMatcher::Entry& entry = m.entries[e];
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[entry.row]) + entry.offset;
    if (m.first[LoadPair(bytes)] == e) met += PairShare(bytes[0], bytes[1]);
  }
  return ScanCost(3, m.stride, met);
}

// The windows of a table of four bytes at stride, and the cost of its
// scan, worked out on the side, so that the pair table's slots need not be
// overwritten to learn that it scans faster.
struct QuadPlan {
  uint8_t windowStart[kKeywordRows];
  int64_t cost;
};

inline uint16_t QuadSlotAt(const KeywordMatcher& m, int32_t row, int32_t offset) {
  return static_cast<uint16_t>(QuadSlot(LoadWord(m.rows[row] + offset)));
}

// Each row takes the window of stride consecutive places of four bytes
// that the fewest other rows share and the log holds least, as the pair
// table chooses its pairs: any stride consecutive ones do, since an
// occurrence puts one of them at an offset the scan visits. The cost: a
// slot of one row's four bytes is met as often as any of the 65536; four
// bytes that several rows share are a word the log is likely made of, met
// at every 128th offset, and all the slot's entries are walked.
void PlanQuadTable(const KeywordMatcher& m, int32_t stride, QuadPlan& plan) {
  // Each row's places of four bytes, as their slot above the place's
  // number, sorted so that the places of one slot lie together; then the
  // number of places that share each one's slot, by place.
  constexpr int32_t kPlacesOfRow = kKeywordRowSize - 4;
  uint32_t places[kKeywordRows * kPlacesOfRow];
  uint8_t shared[kKeywordRows * kPlacesOfRow]{};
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
  uint16_t windows[KeywordMatcher::kEntries];  // the slots the windows mark
  int32_t chosen = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
    const int32_t last = m.lengths[row] - 3 - stride;  // the last window start
    int32_t best = 0;
    int32_t bestCost = 0;
    for (int32_t o = 0; o <= last; ++o) {
      int32_t cost = 0;
      for (int32_t j = o; j < o + stride; ++j) {
        cost += 4 * shared[row * kPlacesOfRow + j];
        for (int32_t b = j; b < j + 4; ++b) cost += Commonness(bytes[b]);
      }
      if (o == 0 || cost < bestCost) {
        best = o;
        bestCost = cost;
      }
    }
    plan.windowStart[row] = static_cast<uint8_t>(best);
    for (int32_t j = best; j < best + stride; ++j) windows[chosen++] = QuadSlotAt(m, row, j);
  }
  std::sort(windows, windows + chosen);
  int64_t met = 0;
  for (int32_t e = 0; e < chosen;) {
    int32_t end = e + 1;
    while (end < chosen && windows[end] == windows[e]) ++end;
    const int64_t chain = end - e;
    met += chain == 1 ? 1 : 32 * chain * chain;
    e = end;
  }
  plan.cost = ScanCost(5, stride, met / 16 + (met % 16 != 0 ? 1 : 0));
}

// The table of four bytes of the plan's windows.
void BuildQuadTable(KeywordMatcher& m, int32_t stride, const QuadPlan& plan) {
  m.stride = stride;
  std::memset(m.marked, 0, sizeof m.marked);
  std::memset(m.first, -1, sizeof m.first);
  int32_t used = 0;
  for (int32_t row = 0; row < m.rowCount; ++row) {
    for (int32_t offset = plan.windowStart[row]; offset < plan.windowStart[row] + stride; ++offset) {
      const std::size_t slot = QuadSlotAt(m, row, offset);
      m.marked[slot] = 1;
      m.entries[used] = MakeEntry(m, m.first[slot], row, offset);
      m.first[slot] = static_cast<int16_t>(used);
      ++used;
    }
  }
}

bool QuadTableHoldsAny(const KeywordMatcher& m, const char* piece, std::size_t length) {
  static_assert(kMatcherStride == 8, "a case for each stride");
  switch (m.stride) {
    case 2:
      return QuadTableHolds<2>(m, piece, length);
    case 3:
      return QuadTableHolds<3>(m, piece, length);
    case 4:
      return QuadTableHolds<4>(m, piece, length);
    case 5:
      return QuadTableHolds<5>(m, piece, length);
    case 6:
      return QuadTableHolds<6>(m, piece, length);
    case 7:
      return QuadTableHolds<7>(m, piece, length);
    default:
      return QuadTableHolds<8>(m, piece, length);
  }
}

bool FewPairsHold(const KeywordMatcher& m, const char* piece, std::size_t length) {
  static_assert(KeywordMatcher::kFewRows == 4, "a case for each count of few rows");
  switch (m.rowCount) {
    case 1:
      return FewRowsHold<1>(m, piece, length);
    case 2:
      return FewRowsHold<2>(m, piece, length);
    case 3:
      return FewRowsHold<3>(m, piece, length);
    default:
      return FewRowsHold<4>(m, piece, length);
  }
}

bool PairTableHoldsAny(const KeywordMatcher& m, const char* piece, std::size_t length) {
  static_assert(kMatcherStride == 8, "a case for each stride");
  switch (m.stride) {
    case 1:
      return PairTableHolds<1>(m, piece, length);
    case 2:
      return PairTableHolds<2>(m, piece, length);
    case 3:
      return PairTableHolds<3>(m, piece, length);
    case 4:
      return PairTableHolds<4>(m, piece, length);
    case 5:
      return PairTableHolds<5>(m, piece, length);
    case 6:
      return PairTableHolds<6>(m, piece, length);
    case 7:
      return PairTableHolds<7>(m, piece, length);
    default:
      return PairTableHolds<8>(m, piece, length);
  }
}

// ---------------------------------------------------------------------------
// Rows of one byte

// Whether one of the bytes of the rows of one byte is among the first length
// bytes of text: each such byte is a whole occurrence.
bool ByteRowsHoldPlain(const KeywordMatcher& m, const unsigned char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (m.byteMarked[text[i]] != 0) return true;
  }
  return false;
}

#if KELVANE_SSE2
// Up to four bytes, each compared 16 at a time.
bool FewByteRowsHoldSse2(const KeywordMatcher& m, const unsigned char* text, std::size_t length) {
  __m128i bytes[4];
  for (int32_t r = 0; r < 4; ++r)
    bytes[r] = _mm_set1_epi8(static_cast<char>(m.byteRows[std::min(r, m.byteRowCount - 1)]));
  const auto any = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, bytes[0]), _mm_cmpeq_epi8(v, bytes[1])),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, bytes[2]), _mm_cmpeq_epi8(v, bytes[3])));
    return _mm_movemask_epi8(hit) != 0;
  };
  if (length < 16) return ByteRowsHoldPlain(m, text, length);
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    if (any(i)) return true;
  }
  // The bytes left over are the last of a block that ends with the text.
  return i < length && any(length - 16);
}

// Any number of bytes, 32 at a time: the byte's low four bits pick a byte
// of a 16-byte table (one for values below 0x80, one for the others) whose
// bit for the byte's high bits says whether the value is a row.
struct ByteSetAvx2 {
  __m256i low;
  __m256i high;
};

KELVANE_TARGET_AVX2 inline bool ByteSetHitsAvx2(const ByteSetAvx2& set, const unsigned char* at) {
  const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32,
                                         64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i lo = _mm256_and_si256(v, nibble);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(set.low, lo), _mm256_shuffle_epi8(set.high, lo), v);
  const __m256i bit = _mm256_shuffle_epi8(bitOf, hi);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)) != 0;
}

KELVANE_TARGET_AVX2 bool ByteRowsHoldAvx2(const KeywordMatcher& m, const unsigned char* text, std::size_t length) {
  if (length < 32) return ByteRowsHoldPlain(m, text, length);
  alignas(16) uint8_t lowTable[16] = {};
  alignas(16) uint8_t highTable[16] = {};
  for (int32_t r = 0; r < m.byteRowCount; ++r) {
    const unsigned c = m.byteRows[r];
    (c < 0x80 ? lowTable : highTable)[c & 15] |= static_cast<uint8_t>(1u << ((c >> 4) & 7));
  }
  const ByteSetAvx2 set{_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lowTable))),
                        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(highTable)))};
  std::size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    if (ByteSetHitsAvx2(set, text + i)) return true;
  }
  // The bytes left over are the last of a block that ends with the text.
  return i < length && ByteSetHitsAvx2(set, text + length - 32);
}
#endif

bool ByteRowsHold(const KeywordMatcher& m, const char* piece, std::size_t length) {
  const auto* text = reinterpret_cast<const unsigned char*>(piece);
#if KELVANE_SSE2
  if (m.level >= SimdLevel::kAvx2) return ByteRowsHoldAvx2(m, text, length);
  if (m.byteRowCount <= 4) return FewByteRowsHoldSse2(m, text, length);
#endif
  return ByteRowsHoldPlain(m, text, length);
}

// ---------------------------------------------------------------------------
// The fingerprint of every row's window (AVX-512)

#if KELVANE_SSE2
// The first width bytes at text, in the low bytes of a word in order.
inline uint32_t WindowAt(const unsigned char* text, int32_t width) {
  uint32_t word = 0;
  for (int32_t j = 0; j < width; ++j) word |= static_cast<uint32_t>(text[j]) << (8 * j);
  return word;
}

inline std::size_t WindowSlot(uint32_t window, int32_t width) {
  return ((window * 0x9E3779B1u) >> 24 ^ static_cast<uint32_t>(width) * 0x45u) % KeywordMatcher::kWindowSlots;
}

// Each row takes the window of min(4, length) bytes whose bytes a thread
// log holds least; the rows are spread over the buckets by the width of
// their windows, so that a bucket of short windows (whose places after the
// window take any byte) does not weaken one of long windows.
void BuildFingerprint(KeywordMatcher& m) {
  constexpr int32_t kBuckets = KeywordMatcher::kBuckets;
  constexpr int32_t kWindow = KeywordMatcher::kWindow;
  std::memset(m.tables, 0, sizeof m.tables);
  std::fill_n(m.windowFirst, KeywordMatcher::kWindowSlots, int16_t{-1});
  int32_t rowsOfWidth[kWindow + 1] = {};
  for (int32_t row = 0; row < m.rowCount; ++row) ++rowsOfWidth[std::min(m.lengths[row], kWindow)];
  // Each width present takes one bucket, and the others go where the most
  // rows share a bucket.
  int32_t bucketsOfWidth[kWindow + 1] = {};
  int32_t used = 0;
  for (int32_t w = 1; w <= kWindow; ++w) {
    if (rowsOfWidth[w] > 0) {
      bucketsOfWidth[w] = 1;
      ++used;
    }
  }
  for (; used < kBuckets; ++used) {
    int32_t most = 0;
    for (int32_t w = 1; w <= kWindow; ++w) {
      if (rowsOfWidth[w] == 0) continue;
      if (most == 0 || rowsOfWidth[w] * bucketsOfWidth[most] > rowsOfWidth[most] * bucketsOfWidth[w]) most = w;
    }
    ++bucketsOfWidth[most];
  }
  int32_t firstBucket[kWindow + 1] = {};
  for (int32_t w = 1, b = 0; w <= kWindow; b += bucketsOfWidth[w], ++w) firstBucket[w] = b;
  int32_t placed[kWindow + 1] = {};
  uint8_t widthOfBucket[kBuckets] = {};
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m.rows[row]);
    const int32_t width = std::min(m.lengths[row], kWindow);
    int32_t best = 0;
    int32_t bestCost = 0;
    for (int32_t o = 0; o + width <= m.lengths[row]; ++o) {
      int32_t cost = 0;
      for (int32_t j = o; j < o + width; ++j) cost += Commonness(bytes[j]);
      if (o == 0 || cost < bestCost) {
        best = o;
        bestCost = cost;
      }
    }
    const int32_t bucket = firstBucket[width] + placed[width]++ % bucketsOfWidth[width];
    widthOfBucket[bucket] = static_cast<uint8_t>(width);
    const auto bit = static_cast<uint8_t>(1u << bucket);
    for (int32_t j = 0; j < kWindow; ++j) {
      if (j < width) {
        m.tables[j][bytes[best + j]] |= bit;
      } else {
        for (uint8_t& entry : m.tables[j]) entry |= bit;
      }
    }
    m.windowWidth[row] = static_cast<uint8_t>(width);
    m.windowOffset[row] = static_cast<uint8_t>(best);
    m.windowBytes[row] = WindowAt(bytes + best, width);
    const std::size_t slot = WindowSlot(m.windowBytes[row], width);
    m.windowNext[row] = m.windowFirst[slot];
    m.windowFirst[slot] = static_cast<int16_t>(row);
  }
  for (uint32_t bits = 0; bits < 256; ++bits) {
    uint8_t widths = 0;
    for (int32_t b = 0; b < kBuckets; ++b) {
      if ((bits >> b & 1u) != 0 && widthOfBucket[b] != 0) widths |= static_cast<uint8_t>(1u << (widthOfBucket[b] - 1));
    }
    m.widthsOfBuckets[bits] = widths;
  }
}

// Whether a row whose window starts at offset p, in one of the buckets of
// bits, occurs there. Out of line: candidates are few.
[[gnu::noinline]] bool WindowRowOccursAt(const KeywordMatcher& m, const char* piece, std::size_t length, std::size_t p,
                                         unsigned bits) {
  const auto* text = reinterpret_cast<const unsigned char*>(piece);
  for (unsigned widths = m.widthsOfBuckets[bits]; widths != 0; widths &= widths - 1) {
    const int32_t width = std::countr_zero(widths) + 1;
    if (p + static_cast<std::size_t>(width) > length) continue;
    const uint32_t window = WindowAt(text + p, width);
    for (int32_t r = m.windowFirst[WindowSlot(window, width)]; r >= 0; r = m.windowNext[r]) {
      if (m.windowWidth[r] != width || m.windowBytes[r] != window || m.windowOffset[r] > p) continue;
      const std::size_t start = p - m.windowOffset[r];
      const auto n = static_cast<std::size_t>(m.lengths[r]);
      if (n <= length - start && std::memcmp(piece + start, m.rows[r], n) == 0) return true;
    }
  }
  return false;
}

// The buckets of each of the 64 bytes of v at one place of the window: the
// low 128 entries of the table by the byte's low seven bits, or the high
// ones where its top bit is set.
KELVANE_TARGET_AVX512 inline __m512i BucketsOf(__m512i v, const __m512i table[4]) {
  const __m512i low = _mm512_permutex2var_epi8(table[0], v, table[1]);
  const __m512i high = _mm512_permutex2var_epi8(table[2], v, table[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

KELVANE_TARGET_AVX512 bool FingerprintHolds(const KeywordMatcher& m, const char* piece, std::size_t length) {
  constexpr int32_t kWindow = KeywordMatcher::kWindow;
  __m512i tables[kWindow][4];
  for (int32_t j = 0; j < kWindow; ++j) {
    for (int32_t q = 0; q < 4; ++q) tables[j][q] = _mm512_load_si512(m.tables[j] + 64 * q);
  }
  for (std::size_t i = 0; i < length; i += 64) {
    // The windows that start at offsets i to i + 63; the bytes past the
    // piece read as NUL, and a row is compared only where it lies within.
    __m512i hit;
    if (length - i >= 64 + kWindow - 1) {
      hit = BucketsOf(_mm512_loadu_si512(piece + i), tables[0]);
      for (int32_t j = 1; j < kWindow; ++j) {
        hit = _mm512_and_si512(hit, BucketsOf(_mm512_loadu_si512(piece + i + j), tables[j]));
      }
    } else {
      hit = _mm512_set1_epi8(-1);
      for (int32_t j = 0; j < kWindow; ++j) {
        const std::size_t at = i + static_cast<std::size_t>(j);
        const std::size_t n = at < length ? length - at : 0;
        const __mmask64 inside = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
        const __m512i v = n == 0 ? _mm512_setzero_si512() : _mm512_maskz_loadu_epi8(inside, piece + at);
        hit = _mm512_and_si512(hit, BucketsOf(v, tables[j]));
      }
    }
    uint64_t starts = _mm512_test_epi8_mask(hit, hit);
    if (length - i < 64) starts &= (uint64_t{1} << (length - i)) - 1;
    if (starts == 0) continue;
    alignas(64) uint8_t bits[64];
    _mm512_store_si512(bits, hit);
    for (; starts != 0; starts &= starts - 1) {
      const auto k = static_cast<std::size_t>(std::countr_zero(starts));
      if (WindowRowOccursAt(m, piece, length, i + k, bits[k])) return true;
    }
  }
  return false;
}
#endif

}  // namespace

void BuildKeywordMatcher(KeywordMatcher& matcher, const KeywordTable& table, SimdLevel level) {
  matcher.level = std::clamp(level, BaselineSimdLevel(), DetectedSimdLevel());
#if KELVANE_SSE2
  if (matcher.level == SimdLevel::kAvx512) {
    CopyRows(matcher, table, false);
    if (matcher.rowCount == 0) {
      matcher.strategy = MatchStrategy::kNothing;
    } else {
      matcher.strategy = MatchStrategy::kFingerprint;
      BuildFingerprint(matcher);
    }
    return;
  }
#endif
  const int32_t shortest = CopyRows(matcher, table, true);
  if (matcher.rowCount == 0) {
    matcher.strategy = MatchStrategy::kNothing;
  } else if (matcher.rowCount <= KeywordMatcher::kFewRows) {
    matcher.strategy = MatchStrategy::kFewPairs;
    BuildFewPairs(matcher);
  } else {
    matcher.strategy = MatchStrategy::kPairTable;
    // The table of four bytes where the rows are long enough for it and it
    // is expected to scan faster.
    const int32_t pairStride = std::min(shortest - 1, kMatcherStride);
    const int32_t quadStride = std::min(shortest - 3, kMatcherStride);
    BuildPairTable(matcher, pairStride);
    if (quadStride >= 2) {
      QuadPlan plan;
      PlanQuadTable(matcher, quadStride, plan);
      if (plan.cost < PairTableCost(matcher)) {
        matcher.strategy = MatchStrategy::kQuadTable;
        BuildQuadTable(matcher, quadStride, plan);
      }
    }
  }
}

bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length) {
  if (matcher.byteRowCount > 0 && ByteRowsHold(matcher, piece, length)) return true;
  switch (matcher.strategy) {
    case MatchStrategy::kNothing:
      return false;
    case MatchStrategy::kFewPairs:
      return FewPairsHold(matcher, piece, length);
    case MatchStrategy::kPairTable:
      return PairTableHoldsAny(matcher, piece, length);
    case MatchStrategy::kQuadTable:
      return QuadTableHoldsAny(matcher, piece, length);
    case MatchStrategy::kFingerprint:
#if KELVANE_SSE2
      return FingerprintHolds(matcher, piece, length);
#else
      break;
#endif
  }
  return false;
}

}  // namespace kelvane
