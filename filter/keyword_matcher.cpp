#include "filter/keyword_matcher.h"

#include <algorithm>
#include <cstring>

namespace kelvane {
namespace {

inline bool IsMarked(const KeywordMatcher& m, uint32_t v) { return ((m.marked[v >> 6] >> (v & 63)) & 1u) != 0; }

inline uint32_t PairAt(const unsigned char* text) { return uint32_t{text[0]} | uint32_t{text[1]} << 8; }

// Compares, in full, each row that has the value v at some offset with the
// text where that row would begin if the scan met v at position i.
bool RowThrough(const KeywordMatcher& m, uint32_t v, const char* text, std::size_t length, std::size_t i) {
  for (int32_t e = m.first[v]; e >= 0; e = m.entries[e].next) {
    const KeywordMatcher::Entry& entry = m.entries[e];
    if (entry.offset > i) continue;
    const std::size_t start = i - entry.offset;
    const auto n = static_cast<std::size_t>(m.lengths[entry.row]);
    if (n <= length - start && std::memcmp(text + start, m.rows[entry.row], n) == 0) return true;
  }
  return false;
}

}  // namespace

void BuildKeywordMatcher(KeywordMatcher& matcher, const KeywordTable& table) {
  std::memset(matcher.marked, 0, sizeof matcher.marked);
  std::memset(matcher.first, -1, sizeof matcher.first);
  const int32_t count = std::clamp<int32_t>(table.count, 0, kKeywordRows);

  int32_t kept = 0;
  int32_t shortest = kKeywordRowSize;
  for (int32_t row = 0; row < count; ++row) {
    const std::size_t n = strnlen(table.rows[row], kKeywordRowSize - 1);
    if (n == 0) continue;  // an empty row matches nothing
    std::memcpy(matcher.rows[kept], table.rows[row], n);
    matcher.rows[kept][n] = '\0';
    matcher.lengths[kept] = static_cast<int32_t>(n);
    shortest = std::min(shortest, static_cast<int32_t>(n));
    ++kept;
  }
  if (kept == 0) {
    matcher.gram = 0;
    matcher.stride = 1;
    return;
  }
  matcher.gram = shortest == 1 ? 1 : 2;
  matcher.stride = shortest == 1 ? 1 : std::min(shortest - 1, kMatcherStride);

  int32_t used = 0;
  for (int32_t row = 0; row < kept; ++row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(matcher.rows[row]);
    for (int32_t offset = 0; offset < matcher.stride; ++offset) {
      const uint32_t v = matcher.gram == 1 ? uint32_t{bytes[offset]} : PairAt(bytes + offset);
      matcher.marked[v >> 6] |= uint64_t{1} << (v & 63);
      KeywordMatcher::Entry& entry = matcher.entries[used];
      entry.row = static_cast<uint8_t>(row);
      entry.offset = static_cast<uint8_t>(offset);
      entry.next = matcher.first[v];
      matcher.first[v] = static_cast<int16_t>(used);
      ++used;
    }
  }
}

bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length) {
  const auto* text = reinterpret_cast<const unsigned char*>(piece);
  if (matcher.gram == 2) {
    const auto stride = static_cast<std::size_t>(matcher.stride);
    // Every pair at a visited offset lies wholly inside the piece.
    for (std::size_t i = 0; i + 1 < length; i += stride) {
      const uint32_t v = PairAt(text + i);
      if (IsMarked(matcher, v) && RowThrough(matcher, v, piece, length, i)) return true;
    }
    return false;
  }
  if (matcher.gram == 1) {
    for (std::size_t i = 0; i < length; ++i) {
      const uint32_t v = text[i];
      if (IsMarked(matcher, v) && RowThrough(matcher, v, piece, length, i)) return true;
    }
  }
  return false;
}

}  // namespace kelvane
