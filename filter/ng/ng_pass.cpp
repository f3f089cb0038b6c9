#include "filter/ng/ng_pass.h"

#include <cstring>
#include <string_view>

#include "filter/limits.h"
#include "filter/ng/reply_chain.h"
#include "platform/stdio_file.h"

namespace kelvane {
namespace {

void WriteRows(CStdioFile& file, const PendingRecord& record, int32_t count) {
  for (int32_t row = 0; row < count; ++row) file.WriteString(record.rows[row], record.lengths[row]);
}

}  // namespace

bool FilterRecordsWithOptions(CStdioFile& input, CStdioFile& output, CStdioFile* removed, const PieceTest& test,
                              ReplyChain* chain, PendingRecord& record, RecordCounts& counts, int64_t* stopLine) {
  record.count = 0;
  bool holds = false;
  bool stopped = false;
  // The line the next piece belongs to: a piece without a line feed at its
  // end is followed by more of its line.
  int64_t line = 1;
  for (;;) {
    const int32_t row = record.count;
    std::size_t visible = 0;
    if (input.ReadString(record.rows[row], kInputPieceLimit, &record.lengths[row], &visible) == nullptr) break;
    const int64_t pieceLine = line;
    if (record.lengths[row] > 0 && record.rows[row][record.lengths[row] - 1] == '\n') ++line;
    ++record.count;
    if (record.count > kRecordLimit) {
      stopped = true;
      if (stopLine != nullptr) *stopLine = pieceLine;
      break;
    }
    const char* const piece = record.rows[row];
    if (!IsHeaderLine(piece, visible)) {
      if (!holds) holds = test(piece, visible, pieceLine);
      if (!holds && chain != nullptr) chain->TakePiece(std::string_view(piece, visible));
      continue;
    }
    // The header line in row p closes the record in rows 0 to p - 1 (none
    // when the input begins with it).
    if (row > 0) {
      ++counts.read;
      RecordVerdict verdict = holds ? RecordVerdict::kByKeyword : RecordVerdict::kKept;
      if (chain != nullptr) verdict = chain->Decide(holds);
      if (verdict == RecordVerdict::kKept) {
        WriteRows(output, record, row);
      } else {
        ++(verdict == RecordVerdict::kByKeyword ? counts.byKeyword : counts.byAnchor);
        if (removed != nullptr) WriteRows(*removed, record, row);
      }
    }
    holds = test(piece, visible, pieceLine);
    if (chain != nullptr) chain->BeginRecord(std::string_view(piece, visible));
    if (row > 0) {
      std::memcpy(record.rows[0], piece, record.lengths[row] + 1);
      record.lengths[0] = record.lengths[row];
    }
    record.count = 1;
  }
  // The last record, or the record the piece past the limit stopped, with
  // that piece: written untested.
  if (record.count > 0) ++counts.read;
  WriteRows(output, record, record.count);
  output.WaitForWrites();
  if (removed != nullptr) removed->WaitForWrites();
  return stopped;
}

}  // namespace kelvane
