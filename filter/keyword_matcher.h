// The record pass's keyword test: one scan of a piece answers whether any
// row of the keyword table occurs in it.
//
// The answer is always the one FindKeyword (filter/find_keyword.h) gives
// when tried with every keyword row against the piece: true when some
// non-empty row occurs in the piece before its first NUL. The matcher is built once per run from the
// finished table into fixed storage of its own and allocates nothing while
// it scans.
//
// How it scans: let m be the length of the shortest non-empty row. For m of
// 2 or more, the scan looks at the pair of bytes at every s-th offset of the
// piece only, s being m - 1 (at most kMatcherStride): an occurrence of a row
// of L >= m bytes covers L - 1 pairs in a row, so of any s consecutive pairs
// of the row one lies at an offset the scan visits. Each row marks one such
// window of s pairs (the one its fellow rows and a thread log's common bytes
// share least) in a table of all 65536 pairs; only where a visited pair is
// marked are the rows that hold it compared, their first four bytes first.
// A pair that only one row of four bytes or more has is compared in place
// by the scan; the other marked pairs send it to walk their entries.
// For m of 1 the same is done with each row's first byte at every offset.
// A table of a few rows of 2 bytes or more is searched for one pair of each
// row at every offset, which wide compares do faster than the look-ups.
// The work per byte hardly grows with the number of rows: more rows only
// mark more pairs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/keyword_table.h"
#include "filter/limits.h"

namespace kelvane {

// The largest step of the scan, in bytes.
inline constexpr int32_t kMatcherStride = 8;

// How a matcher searches, chosen from the rows when it is built; only what
// the chosen way uses is set up.
enum class MatchStrategy : int32_t {
  kNothing,     // no non-empty row: nothing can match
  kFirstBytes,  // the shortest row has one byte: each row by its first byte, at every offset
  kFewPairs,    // at most kFewRows rows: each by its rarest pair, at every offset
  kPairTable,   // the pair table, every stride-th offset
};

struct KeywordMatcher {
  static constexpr std::size_t kPairs = std::size_t{1} << 16;
  static constexpr int32_t kEntries = kKeywordRows * kMatcherStride;
  static constexpr int32_t kFewRows = 4;

  // One place where a row may be seen: the row, and the offset in it of the
  // pair (or byte) that the scan looks up. The row's length and first four
  // bytes ride along, so that a marked pair of another row is turned away
  // without a look at the rows.
  struct Entry {
    int16_t next;  // the next entry of the same pair, -1 for none
    uint8_t row;
    uint8_t offset;
    uint8_t length;
    uint8_t tail;   // the row's bytes from the pair (or byte) on
    uint8_t alone;  // kPairTable: 1 when no other entry has the pair and the row has four bytes
    uint32_t head;  // the first four bytes, when the row has four
  };

  MatchStrategy strategy;
  // The non-empty rows, copied with their lengths.
  int32_t rowCount;
  char rows[kKeywordRows][kKeywordRowSize];
  int32_t lengths[kKeywordRows];

  // kPairTable and kFirstBytes. Non-zero when some entry has the pair (or
  // byte) v, the pair taken as a 16-bit value in the machine's byte order. A
  // byte per pair rather than a bit, so that the test is a single compare.
  // With kFirstBytes only the first 256 entries are set.
  uint8_t marked[kPairs];
  // The first entry of each pair, -1 for none.
  int16_t first[kPairs];
  Entry entries[kEntries];
  // kPairTable: the scan visits every stride-th offset.
  int32_t stride;

  // kFewPairs: row r is sought by its pair fewFirst[r] fewSecond[r], which
  // lies at fewOffset[r] in the row.
  unsigned char fewFirst[kFewRows];
  unsigned char fewSecond[kFewRows];
  int32_t fewOffset[kFewRows];
};

// Builds the matcher for the table's rows 0 to count - 1. The table may be
// changed or go away afterwards.
void BuildKeywordMatcher(KeywordMatcher& matcher, const KeywordTable& table);

// True when some keyword row occurs in the first length bytes of piece. The
// caller passes the length up to the piece's first NUL; the scan reads no
// byte at or past piece + length.
bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length);

}  // namespace kelvane
