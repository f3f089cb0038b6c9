#include "filter/record_filter.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filter/keyword_matcher.h"
#include "platform/stdio_file.h"

namespace kelvane {

bool IsHeaderLine(const char* piece) {
  // k + 3 within the piece means the three bytes after k exist, so the test
  // never looks past the terminator.
  for (const char* p = piece; p[0] != '\0' && p[1] != '\0' && p[2] != '\0' && p[3] != '\0'; ++p) {
    if (p[0] == '/' && p[3] == '/') return true;
  }
  return false;
}

PieceView ViewPiece(const char* piece, std::size_t length) {
  // One pass finds both the first NUL and the slash pairs: bit j of pairs is
  // set when bytes j and j - 3 are both '/', so a pair counts only when its
  // second slash lies before the NUL.
  std::size_t i = 0;
  bool header = false;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i slash = _mm_set1_epi8('/');
  unsigned previous = 0;  // the slashes of the block before
  for (; i + 16 <= length; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + i));
    const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    const auto slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, slash)));
    const unsigned pairs = slashes & ((slashes << 3) | (previous >> 13));
    if (nul != 0) {
      const unsigned beforeNul = (nul & (0u - nul)) - 1;
      return {i + static_cast<std::size_t>(__builtin_ctz(nul)), header || (pairs & beforeNul) != 0};
    }
    header = header || pairs != 0;
    previous = slashes;
  }
  if (i > 0 && i < length) {
    // The last bytes, as a block that ends where the piece ends and overlaps
    // the one before by `seen` bytes, whose bits are dropped.
    const std::size_t base = length - 16;
    const auto seen = static_cast<unsigned>(i - base);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + base));
    const unsigned fresh = ~((1u << seen) - 1);
    const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & fresh;
    const auto slashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, slash)));
    // A pair whose first slash lies before the block matters only for the
    // first three bytes, and only when those are fresh.
    const unsigned before = seen < 3 ? (previous >> (13 - seen)) & 7u : 0u;
    const unsigned pairs = slashes & ((slashes << 3) | before) & fresh;
    if (nul != 0) {
      const unsigned beforeNul = (nul & (0u - nul)) - 1;
      return {base + static_cast<std::size_t>(__builtin_ctz(nul)), header || (pairs & beforeNul) != 0};
    }
    return {length, header || pairs != 0};
  }
#endif
  for (; i < length; ++i) {
    if (piece[i] == '\0') return {i, header};
    if (piece[i] == '/' && i >= 3 && piece[i - 3] == '/') header = true;
  }
  return {length, header};
}

bool RecordHoldsKeyword(const PendingRecord& record, int32_t rowsInRecord, const KeywordTable& table) {
  for (int32_t row = 0; row < rowsInRecord; ++row) {
    for (int32_t keyword = 0; keyword < table.count; ++keyword) {
      if (FindKeyword(record.rows[row], table.rows[keyword]) >= 0) return true;
    }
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
    if (input.ReadString(piece, kInputPieceLimit, &record.lengths[row]) == nullptr) break;
    ++record.count;
    if (record.count > kRecordLimit) {
      stopped = true;
      break;
    }
    const PieceView view = ViewPiece(piece, record.lengths[row]);
    if (!view.header) {
      if (!holdsKeyword) holdsKeyword = PieceHoldsKeyword(*matcher, piece, view.visible);
      continue;
    }

    // The header line in row p closes the record in rows 0 to p - 1.
    const int32_t p = row;
    if (!holdsKeyword) WriteRows(output, record, p);
    holdsKeyword = PieceHoldsKeyword(*matcher, piece, view.visible);
    if (p > 0) {
      std::memcpy(record.rows[0], record.rows[p], record.lengths[p] + 1);
      record.lengths[0] = record.lengths[p];
    }
    record.count = 1;
  }
  WriteRows(output, record, record.count);
  return stopped;
}

}  // namespace kelvane
