#include "filter/record_filter.h"

#include <cstring>
#include <memory>

#include "filter/keyword_matcher.h"
#include "platform/stdio_file.h"

namespace kelvane {

bool IsHeaderLine(const char* piece, std::size_t length) {
  // Only a '/' can begin a pair, and slashes are rare in a thread log, so the
  // search jumps from one to the next.
  if (length < 4) return false;
  const char* const last = piece + length - 3;  // the last k with k + 3 inside
  for (const char* p = piece; p < last; ++p) {
    p = static_cast<const char*>(std::memchr(p, '/', static_cast<std::size_t>(last - p)));
    if (p == nullptr) return false;
    if (p[3] == '/') return true;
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
  return stopped;
}

}  // namespace kelvane
