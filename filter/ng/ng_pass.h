// The record pass of a run with options: the records, header lines,
// pieces and record limit of FilterRecords (filter/record_pass.h), and a
// record left out when the keyword test given holds for one of its pieces
// or, with chain, when it replies to a record left out
// (filter/ng/reply_chain.h). Without an option it writes what FilterRecords
// writes; it also counts the records, and may write the records left out
// to a file of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "filter/record_filter.h"

namespace kelvane {

class CStdioFile;
class ReplyChain;

struct RecordCounts {
  int64_t read = 0;       // every record, the leading and the last one included
  int64_t byKeyword = 0;  // left out because a keyword occurs in it
  int64_t byAnchor = 0;   // left out by chain
};

// Whether a keyword occurs in a piece's first length bytes (up to its first
// NUL; its line end may be left off). line is the input's line the piece
// belongs to, from 1, for the failure it may raise.
using PieceTest = std::function<bool(const char* piece, std::size_t length, int64_t line)>;

// False only when the piece test is false for every piece among length
// bytes: the whole lines of a run of them (no NUL among them), or one piece.
using SpanTest = std::function<bool(const char* bytes, std::size_t length)>;

// The pass's keyword test: holds decides each piece; mayHold, when given,
// first rules out many lines at once, and when exact its true is the
// answer too (a keyword occurs in one of the pieces). Where a keyword row
// holds a line end's byte, no mayHold may be given.
struct KeywordTest {
  template <typename Holds>
  KeywordTest(Holds pieceHolds) : holds(std::move(pieceHolds)) {}  // NOLINT(google-explicit-constructor)
  KeywordTest(PieceTest pieceHolds, SpanTest spanMayHold, bool spanExact = false)
      : holds(std::move(pieceHolds)), mayHold(std::move(spanMayHold)), exact(spanExact) {}

  PieceTest holds;
  SpanTest mayHold;
  bool exact = false;
};

// Runs the pass as above, with the header test's kernels of level. removed,
// when given, receives every record left out, in order, as the output would
// have received it. chain may be null. True when the pass stopped at the
// record limit; stopLine, when given, then receives the input's line of the
// piece that stopped it. Read and write failures are raised by the files,
// and whatever the test raises passes through. The last record, written
// untested, is not searched.
bool FilterRecordsWithOptions(CStdioFile& input, CStdioFile& output, CStdioFile* removed, const KeywordTest& test,
                              ReplyChain* chain, PendingRecord& record, RecordCounts& counts,
                              int64_t* stopLine = nullptr, SimdLevel level = DetectedSimdLevel());

}  // namespace kelvane
