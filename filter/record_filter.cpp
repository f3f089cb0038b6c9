#include "filter/record_filter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
#include <emmintrin.h>
#endif

#include "filter/keyword_matcher.h"
#include "platform/stdio_file.h"

namespace kelvane {

bool IsHeaderLine(const char* piece, std::size_t length) {
  if (length < 4) return false;
  const std::size_t pairs = length - 3;  // the k with k + 3 inside
  std::size_t k = 0;
#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
  // Sixteen k at a time: the bytes at k and at k + 3, each compared with
  // '/'. The loads stay inside the piece: the last reads up to k + 18.
  if (pairs >= 16) {
    const __m128i slash = _mm_set1_epi8('/');
    const auto anyPairFrom = [&](std::size_t at) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at + 3));
      return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, slash), _mm_cmpeq_epi8(b, slash))) != 0;
    };
    for (; k + 16 <= pairs; k += 16) {
      if (anyPairFrom(k)) return true;
    }
    // The k left over are the last of a block that ends with the piece.
    return k < pairs && anyPairFrom(pairs - 16);
  }
#endif
  for (; k < pairs; ++k) {
    if (piece[k] == '/' && piece[k + 3] == '/') return true;
  }
  return false;
}

namespace {

void WriteRows(CStdioFile& output, const PendingRecord& record, int32_t count) {
  for (int32_t row = 0; row < count; ++row) output.WriteString(record.rows[row], record.lengths[row]);
}

// True when some row of the table holds a LF. Only when none does is a line
// looked at without its line end: a row without a LF occurs in a line and
// its LF only if it occurs in the line alone.
bool SomeRowHoldsLineFeed(const KeywordTable& table) {
  for (int32_t row = 0; row < table.count && row < kKeywordRows; ++row) {
    if (std::memchr(table.rows[row], '\n', strnlen(table.rows[row], kKeywordRowSize)) != nullptr) return true;
  }
  return false;
}

// The pending pieces that still lie in the input's read block, as
// ReadCrLfLine gave them: the last count pieces of the record, whose rows
// hold only their lengths. Their bytes run on from start, each line with its
// CR LF, bytes in all.
struct HeldLines {
  const char* start = nullptr;
  int32_t count = 0;
  std::size_t bytes = 0;
};

// Copies the held lines into their rows as ReadString would have read them,
// before the input reads on and the block they lie in is given back.
void CopyHeldLines(PendingRecord& record, HeldLines& held) {
  const char* from = held.start;
  for (int32_t row = record.count - held.count; row < record.count; ++row) {
    const std::size_t length = record.lengths[row];  // the content and its LF
    std::memcpy(record.rows[row], from, length - 1);
    record.rows[row][length - 1] = '\n';
    record.rows[row][length] = '\0';
    from += length + 1;
  }
  held = HeldLines{};
}

// Writes the first count pieces of the record: its rows, then what of them
// is held, as the file held it.
void WritePieces(CStdioFile& output, const PendingRecord& record, const HeldLines& held, int32_t count) {
  const int32_t rows = record.count - held.count;
  WriteRows(output, record, std::min(rows, count));
  if (count <= rows) return;
  std::size_t bytes = held.bytes;
  for (int32_t row = count; row < record.count; ++row) bytes -= record.lengths[row] + 1;
  output.WriteAsRead(held.start, bytes);
}

}  // namespace

bool FilterRecords(CStdioFile& input, CStdioFile& output, const KeywordTable& table, PendingRecord& record) {
  // Built once per pass, from the table as it stands now. Left
  // uninitialised: the build sets what its way of searching reads, and the
  // pair tables, a few hundred KiB, cost neither time nor memory when a few
  // keywords need none of them.
  const std::unique_ptr<KeywordMatcher> matcher(new KeywordMatcher);
  BuildKeywordMatcher(*matcher, table);
  // A line that ends CR LF is looked at where the input holds it, without
  // its line end, which neither test needs: the byte before the LF is no
  // '/' either way, and no row holds a LF. A kept record of such lines is
  // written out as it was read, which is what writing its pieces would give.
  const bool linesInPlace = !SomeRowHoldsLineFeed(table);

  record.count = 0;
  HeldLines held;
  bool stopped = false;
  // Whether a keyword has been found in the rows of the record being
  // collected. Each piece is scanned once, as it arrives; a header line's
  // result belongs to the record it begins, not to the one it closes. Once
  // the record holds a keyword its later pieces need no scan.
  bool holdsKeyword = false;
  for (;;) {
    const int32_t row = record.count;
    const char* piece = nullptr;
    // The header test and the keyword search see the piece up to its first
    // NUL; the read tells where that is.
    std::size_t visible = 0;
    std::size_t content = 0;
    const char* const line = linesInPlace ? input.ReadCrLfLine(kInputPieceLimit, &content) : nullptr;
    if (line != nullptr) {
      if (held.count == 0) held.start = line;
      ++held.count;
      held.bytes += content + 2;
      record.lengths[row] = content + 1;
      piece = line;
      visible = content;
    } else {
      // Any other piece is read straight into the next free row.
      if (held.count > 0) CopyHeldLines(record, held);
      piece = record.rows[row];
      if (input.ReadString(record.rows[row], kInputPieceLimit, &record.lengths[row], &visible) == nullptr) break;
    }
    ++record.count;
    if (record.count > kRecordLimit) {
      stopped = true;
      break;
    }
    if (!IsHeaderLine(piece, visible)) {
      if (!holdsKeyword) holdsKeyword = PieceHoldsKeyword(*matcher, piece, visible);
      continue;
    }

    // The header line in row p closes the record in rows 0 to p - 1.
    const int32_t p = row;
    if (!holdsKeyword) WritePieces(output, record, held, p);
    holdsKeyword = PieceHoldsKeyword(*matcher, piece, visible);
    if (line != nullptr) {
      held = HeldLines{line, 1, content + 2};
      record.lengths[0] = record.lengths[p];
    } else if (p > 0) {
      std::memcpy(record.rows[0], record.rows[p], record.lengths[p] + 1);
      record.lengths[0] = record.lengths[p];
    }
    record.count = 1;
  }
  WritePieces(output, record, held, record.count);
  // A failed write of the pass is raised by the pass, before its outcome is
  // shown; only the last block, written as the output closes, comes after.
  output.WaitForWrites();
  return stopped;
}

}  // namespace kelvane
