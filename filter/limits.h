// The fixed sizes of a run's working storage, each stated once.
#pragma once

#include <cstdint>

namespace kelvane {

// Keyword table: rows, and bytes per row with the terminator.
inline constexpr int32_t kKeywordRows = 100;
inline constexpr int32_t kKeywordRowSize = 100;

// The keyword file is read in pieces of at most kKeywordPieceLimit - 1 bytes.
inline constexpr unsigned kKeywordPieceLimit = 100;

// The input is read in pieces of at most kInputPieceLimit - 1 bytes: a line
// of exactly 999 bytes comes as two pieces, the second its line feed alone.
inline constexpr unsigned kInputPieceLimit = 1000;

// A record of this many pending pieces stops the pass at the next piece.
inline constexpr int32_t kRecordLimit = 100;
// Rows of the pending record: the limit and the piece that stops the pass.
inline constexpr int32_t kPendingRows = kRecordLimit + 1;

// The keyword box's text is taken with this limit: at most 198 bytes of its
// CP932 form and the terminator.
inline constexpr int kBoxTextLimit = 199;

// Every match of a pattern (the regex option) is bounded: PCRE2's match
// limit (calls of its inner match function), its depth limit (backtracking
// depth) and its heap limit (KiB of backtracking memory), so that a hostile
// log can neither hang a run nor take its memory.
inline constexpr uint32_t kPatternMatchLimit = 1'000'000;
inline constexpr uint32_t kPatternDepthLimit = 10'000;
inline constexpr uint32_t kPatternHeapLimitKiB = 1024;

}  // namespace kelvane
