#include "filter/match/fingerprint.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "filter/match/rows.h"

namespace kelvane::match {
namespace {

// The first width bytes at text, in the low bytes of a word in order.
inline uint32_t WindowAt(const unsigned char* text, int32_t width) {
  uint32_t word = 0;
  for (int32_t j = 0; j < width; ++j) word |= static_cast<uint32_t>(text[j]) << (8 * j);
  return word;
}

inline std::size_t WindowSlot(uint32_t window, int32_t width) {
  return ((window * 0x9E3779B1u) >> 24 ^ static_cast<uint32_t>(width) * 0x45u) % kWindowSlots;
}

// The buckets of each width of window (1 to kWindow bytes): the rows are
// spread over the buckets by the width of their windows, so that a bucket
// of short windows (whose places after the window take any byte) does not
// weaken one of long windows.
struct Buckets {
  int32_t ofWidth[kWindow + 1];       // how many buckets each width takes
  int32_t firstOfWidth[kWindow + 1];  // the first of them
};

// Each width present takes one bucket, and the others go where the most
// rows share a bucket.
Buckets SpreadBuckets(const KeywordMatcher& m) {
  int32_t rowsOfWidth[kWindow + 1] = {};
  for (int32_t row = 0; row < m.rowCount; ++row) ++rowsOfWidth[std::min(m.lengths[row], kWindow)];
  Buckets buckets{};
  int32_t used = 0;
  for (int32_t w = 1; w <= kWindow; ++w) {
    buckets.ofWidth[w] = rowsOfWidth[w] > 0 ? 1 : 0;
    used += buckets.ofWidth[w];
  }
  for (; used < kBuckets; ++used) {
    int32_t most = 0;
    for (int32_t w = 1; w <= kWindow; ++w) {
      if (rowsOfWidth[w] == 0) continue;
      if (most == 0 || rowsOfWidth[w] * buckets.ofWidth[most] > rowsOfWidth[most] * buckets.ofWidth[w]) most = w;
    }
    ++buckets.ofWidth[most];
  }
  for (int32_t w = 1, b = 0; w <= kWindow; b += buckets.ofWidth[w], ++w) buckets.firstOfWidth[w] = b;
  return buckets;
}

// Marks row's window, of width bytes at offset best, in the tables of bucket
// and among the windows.
void PlaceWindow(KeywordMatcher& m, int32_t row, int32_t width, int32_t best, int32_t bucket) {
  const unsigned char* bytes = RowBytes(m, row);
  const auto bit = static_cast<uint8_t>(1u << bucket);
  for (int32_t j = 0; j < width; ++j) m.tables[j][bytes[best + j]] |= bit;
  for (int32_t j = width; j < kWindow; ++j) {
    for (uint8_t& entry : m.tables[j]) entry |= bit;
  }
  m.windowWidth[row] = static_cast<uint8_t>(width);
  m.windowOffset[row] = static_cast<uint8_t>(best);
  m.windowBytes[row] = WindowAt(bytes + best, width);
  const std::size_t slot = WindowSlot(m.windowBytes[row], width);
  m.windowNext[row] = m.windowFirst[slot];
  m.windowFirst[slot] = static_cast<int16_t>(row);
}

void FillWidthsOfBuckets(KeywordMatcher& m, const uint8_t* widthOfBucket) {
  for (uint32_t bits = 0; bits < 256; ++bits) {
    uint8_t widths = 0;
    for (int32_t b = 0; b < kBuckets; ++b) {
      if ((bits >> b & 1u) != 0 && widthOfBucket[b] != 0) widths |= static_cast<uint8_t>(1u << (widthOfBucket[b] - 1));
    }
    m.widthsOfBuckets[bits] = widths;
  }
}

}  // namespace

// Each row takes the window of min(4, length) bytes whose bytes a thread
// log holds least.
void BuildFingerprint(KeywordMatcher& m) {
  std::memset(m.tables, 0, sizeof m.tables);
  std::fill_n(m.windowFirst, kWindowSlots, int16_t{-1});
  const Buckets buckets = SpreadBuckets(m);
  int32_t placed[kWindow + 1] = {};
  uint8_t widthOfBucket[kBuckets] = {};
  for (int32_t row = 0; row < m.rowCount; ++row) {
    const unsigned char* bytes = RowBytes(m, row);
    const int32_t width = std::min(m.lengths[row], kWindow);
    const int32_t best =
        CheapestWindow(m.lengths[row] - width, width, [bytes](int32_t j) { return Commonness(bytes[j]); });
    const int32_t bucket = buckets.firstOfWidth[width] + placed[width]++ % buckets.ofWidth[width];
    widthOfBucket[bucket] = static_cast<uint8_t>(width);
    PlaceWindow(m, row, width, best, bucket);
  }
  FillWidthsOfBuckets(m, widthOfBucket);
}

bool WindowRowOccursAt(const KeywordMatcher& m, const char* piece, std::size_t length, std::size_t p, unsigned bits) {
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

}  // namespace kelvane::match
