// What a matcher holds: the rows it seeks and the tables of the strategy the
// planner chose, with the scans it chose for them. Only the files of the
// matcher's room include this; everyone else sees keyword_matcher.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "filter/match/keyword_matcher.h"

namespace kelvane {
namespace match {

// A scan of the first length bytes of piece: true when a row it seeks
// occurs there.
using Scan = bool (*)(const KeywordMatcher& m, const char* piece, std::size_t length);

inline constexpr std::size_t kPairs = std::size_t{1} << 16;
inline constexpr int32_t kEntries = kKeywordRows * kMatcherStride;
inline constexpr int32_t kFewRows = 4;
inline constexpr int32_t kWindow = 4;
inline constexpr int32_t kBuckets = 8;
inline constexpr int32_t kWindowSlots = 256;

// One place where a row may be seen in a table of pairs or of four bytes:
// the row, and the offset in it of what the scan looks up. The row's length
// and first four bytes ride along, so that a marked place of another row is
// turned away without a look at the rows.
struct Entry {
  int16_t next;  // the next entry of the same slot, -1 for none
  uint8_t row;
  uint8_t offset;
  uint8_t length;
  uint8_t tail;   // the row's bytes from the offset on
  uint8_t alone;  // the pair table: 1 when no other entry has the pair and the row has four bytes
  uint32_t head;  // the first four bytes, when the row has four
  uint32_t quad;  // the table of four bytes: the row's four bytes from offset on
};

}  // namespace match

struct KeywordMatcher {
  MatchStrategy strategy;
  // The strategy's scan, and the scan of the rows of one byte (null when
  // there are none), both of the level the matcher was built for.
  match::Scan scan;
  match::Scan byteScan;

  // The rows the strategy seeks, copied with their lengths: with
  // kFingerprint every non-empty row, otherwise those of two bytes or more.
  int32_t rowCount;
  char rows[kKeywordRows][kKeywordRowSize];
  int32_t lengths[kKeywordRows];

  // Every strategy but kFingerprint (byte_rows.h): the distinct bytes of the
  // rows of one byte, and whether each byte value is one of them.
  int32_t byteRowCount;
  unsigned char byteRows[kKeywordRows];
  uint8_t byteMarked[256];

  // kFingerprint (fingerprint.h). tables[j][c]: a bit for each bucket with a
  // row whose window has byte c at place j, or is shorter than j + 1 bytes.
  alignas(64) uint8_t tables[match::kWindow][256];
  // For each value of a candidate's bucket bits, the widths (bit w - 1 for
  // w bytes) of the windows of its buckets.
  uint8_t widthsOfBuckets[256];
  // Row r's window: its width, its offset in the row and its bytes (in the
  // low bytes, in order); the rows of one window slot are chained.
  uint8_t windowWidth[kKeywordRows];
  uint8_t windowOffset[kKeywordRows];
  uint32_t windowBytes[kKeywordRows];
  int16_t windowNext[kKeywordRows];
  int16_t windowFirst[match::kWindowSlots];

  // kPairTable and kQuadTable (place_table.h). marked[v] is non-zero when
  // some entry has the slot v; first[v] is its first entry, -1 for none.
  // The scan visits every stride-th offset.
  uint8_t marked[match::kPairs];
  uint64_t quads[match::kPairs / 64];  // kPairTable (pair_table.h)
  int16_t first[match::kPairs];
  match::Entry entries[match::kEntries];
  int32_t stride;

  // kFewPairs (few_rows.h): row r is sought by its pair fewFirst[r]
  // fewSecond[r], which lies at fewOffset[r] in the row.
  unsigned char fewFirst[match::kFewRows];
  unsigned char fewSecond[match::kFewRows];
  int32_t fewOffset[match::kFewRows];
};

}  // namespace kelvane
