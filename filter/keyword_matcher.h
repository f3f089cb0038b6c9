// The record pass's keyword test: one scan of a piece answers whether any
// row of the keyword table occurs in it.
//
// The answer is always the one FindKeyword (filter/find_keyword.h) gives
// when tried with every keyword row against the piece: true when some
// non-empty row occurs in the piece before its first NUL. The matcher is built once per run from the
// finished table into fixed storage of its own and allocates nothing while
// it scans.
//
// How it scans, by the SIMD level it is built for. With AVX-512 (BW and
// VBMI), every row is sought by a window of up to four of its bytes (the
// ones a thread log holds least): 64 offsets at a time, each byte of the
// text looks up, in an exact table of 256 entries for its place in the
// window, which of eight buckets of rows have that byte there; an offset
// where some bucket has all of its window's bytes is a candidate, whose
// window is looked up among the rows' windows and each row of that window
// compared in full.
//
// At the other levels a row of one byte occurs wherever its byte does, and
// is sought as such; the rows of two bytes or more are sought as follows.
// Let m be the length of the shortest of them. The scan looks at the pair
// of bytes at every s-th offset of the piece only, s being m - 1 (at most
// kMatcherStride): an occurrence of a row of L >= m bytes covers L - 1
// pairs in a row, so of any s consecutive pairs of the row one lies at an
// offset the scan visits. Each row marks one such window of s pairs (the
// one its fellow rows and a thread log's common bytes share least) in a
// table of all 65536 pairs; only where a visited pair is marked are the
// rows that hold it compared, their first four bytes first. A pair that
// only one row of four bytes or more has is compared in place by the scan;
// at any other marked pair the four bytes around it are looked up among
// the rows' own first, and only where some row has them are the pair's
// entries walked. A table of a few such rows is searched for one pair of
// each row at every offset, which wide compares do faster than the
// look-ups.
//
// Where the shortest row has five bytes or more, the same scan may look up
// four bytes instead of a pair, at every (m - 3)-th offset, in a table of
// 65536 slots by a hash of the four: each row marks one window of m - 3
// places of four bytes, whose entries are compared, the four bytes first.
// The matcher takes it when its estimate of the scan's cost is below the
// pair table's: UTF-8 words are at least six bytes, and every pair of the
// shortest, among them the lead byte of a kana with its second (E3 81, at
// one offset in eight of a Japanese UTF-8 log), would be marked; four bytes
// seldom meet a row's by chance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "platform/simd_level.h"

namespace kelvane {

// The largest step of the scan, in bytes.
inline constexpr int32_t kMatcherStride = 8;

// How a matcher searches, chosen from the rows when it is built; only what
// the chosen way uses is set up.
enum class MatchStrategy : int32_t {
  kNothing,      // no row left to seek: none at all, or (below AVX-512) only rows of one byte, sought apart
  kFewPairs,     // at most kFewRows such rows: each by its rarest pair, at every offset
  kPairTable,    // the pair table, every stride-th offset
  kQuadTable,    // the table of four bytes, every stride-th offset
  kFingerprint,  // AVX-512: every row by its window, 64 offsets at a time
};

struct KeywordMatcher {
  static constexpr std::size_t kPairs = std::size_t{1} << 16;
  static constexpr int32_t kEntries = kKeywordRows * kMatcherStride;
  static constexpr int32_t kFewRows = 4;

  // One place where a row may be seen: the row, and the offset in it of the
  // pair that the scan looks up. The row's length and first four
  // bytes ride along, so that a marked pair of another row is turned away
  // without a look at the rows.
  struct Entry {
    int16_t next;  // the next entry of the same pair, -1 for none
    uint8_t row;
    uint8_t offset;
    uint8_t length;
    uint8_t tail;   // the row's bytes from the pair on
    uint8_t alone;  // kPairTable: 1 when no other entry has the pair and the row has four bytes
    uint32_t head;  // the first four bytes, when the row has four
    uint32_t quad;  // kQuadTable: the row's four bytes from offset on
  };

  static constexpr int32_t kWindow = 4;
  static constexpr int32_t kBuckets = 8;
  static constexpr int32_t kWindowSlots = 256;

  MatchStrategy strategy;
  SimdLevel level;
  // The rows the strategy seeks, copied with their lengths: with
  // kFingerprint every non-empty row, otherwise those of two bytes or more.
  int32_t rowCount;
  char rows[kKeywordRows][kKeywordRowSize];
  int32_t lengths[kKeywordRows];

  // Every strategy but kFingerprint: the distinct bytes of the rows of one
  // byte, and whether each byte value is one of them.
  int32_t byteRowCount;
  unsigned char byteRows[kKeywordRows];
  uint8_t byteMarked[256];

  // kFingerprint. tables[j][c]: a bit for each bucket with a row whose
  // window has byte c at place j, or is shorter than j + 1 bytes.
  alignas(64) uint8_t tables[kWindow][256];
  // For each value of a candidate's bucket bits, the widths (bit w - 1 for
  // w bytes) of the windows of its buckets.
  uint8_t widthsOfBuckets[256];
  // Row r's window: its width, its offset in the row and its bytes (in the
  // low bytes, in order); the rows of one window slot are chained.
  uint8_t windowWidth[kKeywordRows];
  uint8_t windowOffset[kKeywordRows];
  uint32_t windowBytes[kKeywordRows];
  int16_t windowNext[kKeywordRows];
  int16_t windowFirst[kWindowSlots];

  // kPairTable. Non-zero when some entry has the pair v, the pair taken as
  // a 16-bit value in the machine's byte order (kQuadTable: 1 when some
  // entry's four bytes hash to v; first and entries are kept alike). A byte per pair rather than
  // a bit, so that the test is a single compare; its bits say how a marked
  // pair met at offset i is checked before its entries are walked: bit d
  // (d of 0 to 2) when some entry's row has four bytes at its offset less d,
  // which are then looked up in quads at i - d; kUnchecked when some entry's
  // row has fewer than four bytes.
  static constexpr uint8_t kUnchecked = 0x80;
  uint8_t marked[kPairs];
  // A bit for each hash of d and four bytes of a row: a second check, on
  // the two pairs around a marked one, which turns away nearly every place
  // where a thread log's common pairs meet a row's.
  uint64_t quads[kPairs / 64];
  // The first entry of each pair, -1 for none.
  int16_t first[kPairs];
  Entry entries[kEntries];
  // kPairTable and kQuadTable: the scan visits every stride-th offset.
  int32_t stride;

  // kFewPairs: row r is sought by its pair fewFirst[r] fewSecond[r], which
  // lies at fewOffset[r] in the row.
  unsigned char fewFirst[kFewRows];
  unsigned char fewSecond[kFewRows];
  int32_t fewOffset[kFewRows];
};

// Builds the matcher for the table's rows 0 to count - 1, for the SIMD level
// given (at most the processor's; ActiveSimdLevel by default). The table may
// be changed or go away afterwards.
void BuildKeywordMatcher(KeywordMatcher& matcher, const KeywordTable& table, SimdLevel level = ActiveSimdLevel());

// True when some keyword row occurs in the first length bytes of piece. The
// caller passes the length up to the piece's first NUL; the scan reads no
// byte at or past piece + length.
bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length);

}  // namespace kelvane
