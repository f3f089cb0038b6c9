#include "filter/keyword_matcher.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/simd.h"

#if KELVANE_SSE2
#include <emmintrin.h>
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
int Commonness(unsigned char c) {
  if (c >= 0x81 && c <= 0x83) return 2;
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

// Whether a row that has the marked pair v occurs where the scan met it, at
// position i. The one row of a pair that no other has is compared here.
inline bool MarkedPairRowOccursAt(const KeywordMatcher& m, std::size_t v, const char* text, std::size_t length, std::size_t i) {
  const KeywordMatcher::Entry& entry = m.entries[m.first[v]];
  if (entry.alone == 0) return EntryRowOccursAt(m, v, text, length, i);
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

// Rows is m.rowCount, fixed at compile time so that the compares of a block are
// unrolled and their constants stay in registers.
template <int32_t Rows>
bool FewRowsHold(const KeywordMatcher& m, const char* text, std::size_t length) {
  std::size_t i = 0;
#if KELVANE_SSE2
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

// The cost of looking for a row by the pair at bytes[o]: rows that share
// the pair (shared, counted over all rows) and bytes a thread log is full of
// both make it worse.
int32_t PairCost(const unsigned char* bytes, int32_t o, int32_t shared) {
  return 4 * shared + Commonness(bytes[o]) + Commonness(bytes[o + 1]);
}

// Copies the non-empty rows; gives the length of the shortest, 0 for none.
int32_t CopyRows(KeywordMatcher& m, const KeywordTable& table) {
  const int32_t count = std::clamp<int32_t>(table.count, 0, kKeywordRows);
  m.rowCount = 0;
  int32_t shortest = 0;
  for (int32_t row = 0; row < count; ++row) {
    const std::size_t n = strnlen(table.rows[row], kKeywordRowSize - 1);
    if (n == 0) continue;  // an empty row matches nothing
    std::memcpy(m.rows[m.rowCount], table.rows[row], n);
    m.rows[m.rowCount][n] = '\0';
    m.lengths[m.rowCount] = static_cast<int32_t>(n);
    if (shortest == 0 || static_cast<int32_t>(n) < shortest) shortest = static_cast<int32_t>(n);
    ++m.rowCount;
  }
  return shortest;
}

// The entry of row that sees it through the pair (or byte) at offset.
KeywordMatcher::Entry MakeEntry(const KeywordMatcher& m, int16_t next, int32_t row, int32_t offset) {
  static_assert(kKeywordRowSize <= 256 && kKeywordRows <= 256, "a row's length and number fit a byte");
  const int32_t n = m.lengths[row];
  return {next,
          static_cast<uint8_t>(row),
          static_cast<uint8_t>(offset),
          static_cast<uint8_t>(n),
          static_cast<uint8_t>(n - offset),
          0,
          n >= 4 ? LoadWord(m.rows[row]) : 0};
}

// Each row by its first byte, which the scan visits at every offset.
void BuildFirstBytes(KeywordMatcher& m) {
  std::memset(m.marked, 0, 256);
  std::fill_n(m.first, 256, int16_t{-1});
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const auto v = static_cast<unsigned char>(m.rows[row][0]);
    m.marked[v] = 1;
    m.entries[row] = MakeEntry(m, m.first[v], row, 0);
    m.first[v] = static_cast<int16_t>(row);
  }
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
      m.marked[v] = 1;
      m.entries[used] = MakeEntry(m, m.first[v], row, offset);
      m.first[v] = static_cast<int16_t>(used);
      ++used;
    }
  }
  // The entry of a pair that no other entry has, of a row of four bytes or
  // more, is compared by the scan itself.
  for (int32_t e = 0; e < used; ++e) {
    KeywordMatcher::Entry& entry = m.entries[e];
    const std::size_t v = LoadPair(reinterpret_cast<const unsigned char*>(m.rows[entry.row]) + entry.offset);
    entry.alone = m.first[v] == e && entry.next < 0 && entry.length >= 4 ? 1 : 0;
  }
}

bool FirstBytesHold(const KeywordMatcher& m, const char* piece, std::size_t length) {
  const auto* text = reinterpret_cast<const unsigned char*>(piece);
  for (std::size_t i = 0; i < length; ++i) {
    const uint32_t v = text[i];
    if (IsMarked(m, v) && EntryRowOccursAt(m, v, piece, length, i)) return true;
  }
  return false;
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

}  // namespace

void BuildKeywordMatcher(KeywordMatcher& matcher, const KeywordTable& table) {
  const int32_t shortest = CopyRows(matcher, table);
  if (matcher.rowCount == 0) {
    matcher.strategy = MatchStrategy::kNothing;
  } else if (shortest == 1) {
    matcher.strategy = MatchStrategy::kFirstBytes;
    BuildFirstBytes(matcher);
  } else if (matcher.rowCount <= KeywordMatcher::kFewRows) {
    matcher.strategy = MatchStrategy::kFewPairs;
    BuildFewPairs(matcher);
  } else {
    matcher.strategy = MatchStrategy::kPairTable;
    BuildPairTable(matcher, std::min(shortest - 1, kMatcherStride));
  }
}

bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length) {
  switch (matcher.strategy) {
    case MatchStrategy::kNothing:
      return false;
    case MatchStrategy::kFirstBytes:
      return FirstBytesHold(matcher, piece, length);
    case MatchStrategy::kFewPairs:
      return FewPairsHold(matcher, piece, length);
    case MatchStrategy::kPairTable:
      return PairTableHoldsAny(matcher, piece, length);
  }
  return false;
}

}  // namespace kelvane
