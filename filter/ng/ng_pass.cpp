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

// The pass's state between pieces: the record being collected and whether
// a keyword occurs in it.
class OptionsPass {
 public:
  OptionsPass(CStdioFile& output, CStdioFile* removed, const PieceTest& test, ReplyChain* chain, PendingRecord& record,
              RecordCounts& counts)
      : m_output(output), m_removed(removed), m_test(test), m_chain(chain), m_record(record), m_counts(counts) {
    m_record.count = 0;
  }

  // Takes the piece just read into row `row`, seen up to visible bytes,
  // of the input's line `line`.
  void TakePiece(int32_t row, std::size_t visible, int64_t line) {
    const char* const piece = m_record.rows[row];
    if (!IsHeaderLine(piece, visible)) {
      if (!m_holds) m_holds = m_test(piece, visible, line);
      if (!m_holds && m_chain != nullptr) m_chain->TakePiece(std::string_view(piece, visible));
      return;
    }
    // The header line in row p closes the record in rows 0 to p - 1 (none
    // when the input begins with it).
    if (row > 0) CloseRecord(row);
    m_holds = m_test(piece, visible, line);
    if (m_chain != nullptr) m_chain->BeginRecord(std::string_view(piece, visible));
    if (row > 0) {
      std::memcpy(m_record.rows[0], piece, m_record.lengths[row] + 1);
      m_record.lengths[0] = m_record.lengths[row];
    }
    m_record.count = 1;
  }

  // The last record, or the record the piece past the limit stopped, with
  // that piece: written untested.
  void Finish() {
    if (m_record.count > 0) ++m_counts.read;
    WriteRows(m_output, m_record, m_record.count);
    m_output.WaitForWrites();
    if (m_removed != nullptr) m_removed->WaitForWrites();
  }

 private:
  void CloseRecord(int32_t rows) {
    ++m_counts.read;
    RecordVerdict verdict = m_holds ? RecordVerdict::kByKeyword : RecordVerdict::kKept;
    if (m_chain != nullptr) verdict = m_chain->Decide(m_holds);
    if (verdict == RecordVerdict::kKept) {
      WriteRows(m_output, m_record, rows);
      return;
    }
    ++(verdict == RecordVerdict::kByKeyword ? m_counts.byKeyword : m_counts.byAnchor);
    if (m_removed != nullptr) WriteRows(*m_removed, m_record, rows);
  }

  CStdioFile& m_output;
  CStdioFile* m_removed;
  const PieceTest& m_test;
  ReplyChain* m_chain;
  PendingRecord& m_record;
  RecordCounts& m_counts;
  bool m_holds = false;
};

}  // namespace

bool FilterRecordsWithOptions(CStdioFile& input, CStdioFile& output, CStdioFile* removed, const PieceTest& test,
                              ReplyChain* chain, PendingRecord& record, RecordCounts& counts, int64_t* stopLine) {
  OptionsPass pass(output, removed, test, chain, record, counts);
  bool stopped = false;
  // The line the next piece belongs to: a piece without a line feed at its
  // end is followed by more of its line.
  int64_t line = 1;
  for (;;) {
    const int32_t row = record.count;
    std::size_t visible = 0;
    std::size_t& length = record.lengths[row];
    if (input.ReadString(record.rows[row], kInputPieceLimit, &length, &visible) == nullptr) break;
    const int64_t pieceLine = line;
    if (length > 0 && record.rows[row][length - 1] == '\n') ++line;
    ++record.count;
    if (record.count > kRecordLimit) {
      stopped = true;
      if (stopLine != nullptr) *stopLine = pieceLine;
      break;
    }
    pass.TakePiece(row, visible, pieceLine);
  }
  pass.Finish();
  return stopped;
}

}  // namespace kelvane
