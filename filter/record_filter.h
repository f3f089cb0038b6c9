// The record pass: copies the input to the output record by record and
// leaves out every record in which a keyword occurs.
//
// A header line is a piece with two '/' three bytes apart (a date such as
// 2009/10/18). A record is a header line and the pieces after it up to the
// next header line; the pieces before the first header line form a record of
// their own. A record is decided when the next header line closes it; the
// last one, closed by the end of the input, is copied untested. When
// kRecordLimit pieces are pending and one more is read, the pass stops and
// copies the pending pieces and that one untested.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "platform/simd_level.h"

namespace kelvane {

class CStdioFile;

// The pieces of the record being collected. Row 0 holds its header line once
// one has been read. Each piece is kept whole with its length, so that bytes
// after a NUL inside it are written out as they were read, though the header
// test and the keyword search see the piece only up to that NUL. While the
// record's last pieces are whole lines that still lie in the input's read
// block, the pass counts them in count without copying them here (see
// FilterRecords).
struct PendingRecord {
  char rows[kPendingRows][kInputPieceLimit];
  std::size_t lengths[kPendingRows];
  int32_t count;
};

// The header rule's two facts: a header line holds this byte at some k and
// at k + kHeaderGap.
inline constexpr char kHeaderSlash = '/';
inline constexpr std::size_t kHeaderGap = 3;

// True when bytes k and k + kHeaderGap of the first length bytes of piece
// are both kHeaderSlash for some k, with k + kHeaderGap < length. The caller
// passes the length up to the piece's first NUL; no byte at or past piece +
// length is read.
bool IsHeaderLine(const char* piece, std::size_t length);

// Runs the pass from input to output with the table, in the caller's
// storage. True when it stopped at the record limit, false at the end of the
// input. Reads pieces with the limit kInputPieceLimit: the whole lines that
// the input's read block holds a run at a time, looked at with PeekLines and
// taken with ConsumeLines as far as the pass went (unless a keyword row
// holds a CR or a LF), every other piece with ReadString. The record rules
// are applied in one place to both kinds of piece.
// Writes in input order: a row with one WriteString, the lines of a kept
// record still in the read block with one WriteLines, which gives what
// writing their pieces would. Read and write failures are raised by the
// files. Before it returns, every full block of output has reached the file
// (see CStdioFile::WaitForWrites). The header test and the keyword search
// use the kernels of level. When it stops and stopLine is given, stopLine
// receives the number (from 1) of the input's line that holds the piece
// past the limit.
bool FilterRecords(CStdioFile& input, CStdioFile& output, const KeywordTable& table, PendingRecord& record,
                   SimdLevel level, int64_t* stopLine = nullptr);

}  // namespace kelvane
