// The record pass's keyword test: one scan of a piece answers whether any
// row of the keyword table occurs in it.
//
// The answer is always the one FindKeyword (filter/find_keyword.h) gives
// when tried with every keyword row against the piece: true when some
// non-empty row occurs in the piece before its first NUL. The matcher is
// built once per run from the finished table, for one SIMD level, and
// allocates nothing while it scans. The planner (planner.cpp) chooses how it
// scans from the rows; each way has a file of its own here, and the kernels
// of each instruction-set level files of their own beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "filter/keyword_table.h"
#include "platform/simd_level.h"

namespace kelvane {

// The largest step of the scans that look at every s-th offset, in bytes.
inline constexpr int32_t kMatcherStride = 8;

// How a matcher searches, chosen from the rows when it is built.
enum class MatchStrategy : int32_t {
  kNothing,      // no row left to seek: none at all, or (below AVX-512) only rows of one byte, sought apart
  kFewPairs,     // a few rows of two bytes or more: each by its rarest pair, at every offset (few_rows.h)
  kPairTable,    // the table of pairs, every stride-th offset (pair_table.h)
  kQuadTable,    // the table of four bytes, every stride-th offset (quad_table.h)
  kFingerprint,  // AVX-512: every row by its window, 64 offsets at a time (fingerprint.h)
};

struct KeywordMatcher;  // filter/match/matcher.h: for the strategies alone

struct KeywordMatcherDeleter {
  void operator()(KeywordMatcher* matcher) const;
};
using KeywordMatcherPtr = std::unique_ptr<KeywordMatcher, KeywordMatcherDeleter>;

// Builds the matcher for the table's rows 0 to count - 1, for the SIMD level
// given (held to what the processor has: see UsableSimdLevel). The table may
// be changed or go away afterwards.
KeywordMatcherPtr BuildKeywordMatcher(const KeywordTable& table, SimdLevel level);

// True when some keyword row occurs in the first length bytes of piece. The
// caller passes the length up to the piece's first NUL; the scan reads no
// byte at or past piece + length.
bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length);

// What the tests ask of a matcher: the way it scans, and whether it seeks
// rows of one byte apart, as a set of bytes (byte_rows.h).
MatchStrategy StrategyOf(const KeywordMatcher& matcher);
bool SeeksByteRows(const KeywordMatcher& matcher);

}  // namespace kelvane
