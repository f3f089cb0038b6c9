#include "filter/record_filter.h"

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

}  // namespace

bool FilterRecords(CStdioFile& input, CStdioFile& output, const KeywordTable& table, PendingRecord& record) {
  // Built once per pass, from the table as it stands now.
  const auto matcher = std::make_unique<KeywordMatcher>();
  BuildKeywordMatcher(*matcher, table);

  record.count = 0;
  bool stopped = false;
  // Whether a keyword has been found in the rows of the record being
  // collected. Each piece is scanned once, as it arrives; a header line's
  // result belongs to the record it begins, not to the one it closes. Once
  // the record holds a keyword its later pieces need no scan.
  bool holdsKeyword = false;
  for (;;) {
    // Each piece is read straight into the next free row.
    const int32_t row = record.count;
    char* const piece = record.rows[row];
    // The header test and the keyword search see the piece up to its first
    // NUL; the read tells where that is.
    std::size_t visible = 0;
    if (input.ReadString(piece, kInputPieceLimit, &record.lengths[row], &visible) == nullptr) break;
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
    if (!holdsKeyword) WriteRows(output, record, p);
    holdsKeyword = PieceHoldsKeyword(*matcher, piece, visible);
    if (p > 0) {
      std::memcpy(record.rows[0], record.rows[p], record.lengths[p] + 1);
      record.lengths[0] = record.lengths[p];
    }
    record.count = 1;
  }
  WriteRows(output, record, record.count);
  // A failed write of the pass is raised by the pass, before its outcome is
  // shown; only the last block, written as the output closes, comes after.
  output.WaitForWrites();
  return stopped;
}

}  // namespace kelvane
