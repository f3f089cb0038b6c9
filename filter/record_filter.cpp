#include "filter/record_filter.h"

#include <cstring>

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
  record.count = 0;
  bool stopped = false;
  for (;;) {
    // Each piece is read straight into the next free row.
    const int32_t row = record.count;
    if (input.ReadString(record.rows[row], kInputPieceLimit, &record.lengths[row]) == nullptr) break;
    ++record.count;
    if (record.count > kRecordLimit) {
      stopped = true;
      break;
    }
    if (!IsHeaderLine(record.rows[row])) continue;

    // The header line in row p closes the record in rows 0 to p - 1.
    const int32_t p = row;
    if (!RecordHoldsKeyword(record, p, table)) WriteRows(output, record, p);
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
