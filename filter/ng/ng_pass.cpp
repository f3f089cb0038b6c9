#include "filter/ng/ng_pass.h"

#include <string_view>

#include "filter/ng/reply_chain.h"
#include "filter/record_pass.h"
#include "platform/stdio_file.h"

namespace kelvane {
namespace {

// The options' judge: the test given decides each piece, chain may leave
// out the replies to a record left out, every record is counted, and what
// is left out may go to a file of its own. Pieces are tested only when
// their record closes, so that the last record, written untested, is never
// searched.
class OptionsJudge {
 public:
  static constexpr bool kSearchesInBlock = false;

  OptionsJudge(const KeywordTest& test, ReplyChain* chain, CStdioFile* removed, RecordCounts& counts)
      : m_test(test), m_chain(chain), m_removed(removed), m_counts(counts) {}

  bool HoldsIn(const Intake& in, std::size_t from, std::size_t to, int64_t line) const {
    if (m_test.mayHold) {
      const std::string_view span = in.Span(from, to);
      if (!m_test.mayHold(span.data(), span.size())) return false;
      if (m_test.exact) return true;
    }
    const std::size_t linesBefore = in.LinesEndedIn(from);
    for (std::size_t i = from; i < to; ++i) {
      const std::string_view piece = in.Piece(i);
      if (m_test.holds(piece.data(), piece.size(), line + static_cast<int64_t>(in.LinesEndedIn(i) - linesBefore))) {
        return true;
      }
    }
    return false;
  }

  bool HoldsInRow(std::string_view piece, int64_t line) const {
    if (m_test.mayHold && !m_test.mayHold(piece.data(), piece.size())) return false;
    return m_test.holds(piece.data(), piece.size(), line);
  }

  RecordVerdict Decide(const RecordPieces& pieces, bool holdsKeyword) {
    ++m_counts.read;
    RecordVerdict verdict = holdsKeyword ? RecordVerdict::kByKeyword : RecordVerdict::kKept;
    if (m_chain != nullptr) {
      FollowReplies(pieces, holdsKeyword);
      verdict = m_chain->Decide(holdsKeyword);
    }
    if (verdict != RecordVerdict::kKept)
      ++(verdict == RecordVerdict::kByKeyword ? m_counts.byKeyword : m_counts.byAnchor);
    return verdict;
  }

  CStdioFile* Removed() const { return m_removed; }

  void Last(int32_t pieces) const {
    if (pieces > 0) ++m_counts.read;
  }

 private:
  // Gives the chain the record's header line and, unless a keyword leaves
  // the record out anyway, the anchors of its other pieces: those still in
  // the intake at once, since no anchor reaches across a line's end.
  void FollowReplies(const RecordPieces& pieces, bool holdsKeyword) const {
    if (pieces.hasHeader) m_chain->BeginRecord(pieces.rows > 0 ? pieces.Row(0) : pieces.in->Piece(pieces.first));
    if (holdsKeyword) return;
    const int32_t afterHeader = pieces.hasHeader ? 1 : 0;
    for (int32_t r = afterHeader; r < pieces.rows; ++r) m_chain->TakePiece(pieces.Row(r));
    const std::size_t from = pieces.first + (pieces.rows == 0 ? static_cast<std::size_t>(afterHeader) : 0);
    const std::size_t to = pieces.first + pieces.lines;
    if (from < to) m_chain->TakePiece(pieces.in->Span(from, to));
  }

  const KeywordTest& m_test;
  ReplyChain* m_chain;
  CStdioFile* m_removed;
  RecordCounts& m_counts;
};

}  // namespace

bool FilterRecordsWithOptions(CStdioFile& input, CStdioFile& output, CStdioFile* removed, const KeywordTest& test,
                              ReplyChain* chain, PendingRecord& record, RecordCounts& counts, int64_t* stopLine,
                              SimdLevel level) {
  OptionsJudge judge(test, chain, removed, counts);
  return RunRecordPass(input, output, judge, record, level, true, stopLine);
}

}  // namespace kelvane
