#include "filter/record_filter.h"

#include <cstring>

#include "filter/match/keyword_matcher.h"
#include "filter/record_pass.h"

namespace kelvane {

namespace {

// The plain pass's judge: a record is left out when a keyword occurs in it,
// and nothing else is kept of it.
class PlainJudge {
 public:
  static constexpr bool kSearchesInBlock = true;

  explicit PlainJudge(const KeywordMatcher& matcher) : m_matcher(matcher) {}

  bool HoldsIn(const Intake& in, std::size_t from, std::size_t to, int64_t /*line*/) const {
    const std::string_view span = in.Span(from, to);
    return PieceHoldsKeyword(m_matcher, span.data(), span.size());
  }
  bool HoldsInRow(std::string_view piece, int64_t /*line*/) const {
    return PieceHoldsKeyword(m_matcher, piece.data(), piece.size());
  }
  static RecordVerdict Decide(const RecordPieces& /*pieces*/, bool holdsKeyword) {
    return holdsKeyword ? RecordVerdict::kByKeyword : RecordVerdict::kKept;
  }
  static CStdioFile* Removed() { return nullptr; }
  static void Last(int32_t /*pieces*/) {}

 private:
  const KeywordMatcher& m_matcher;
};

}  // namespace

bool SomeRowHoldsAnyOf(const KeywordTable& table, const char* bytes) {
  for (int32_t row = 0; row < table.count && row < kKeywordRows; ++row) {
    const std::size_t n = strnlen(table.rows[row], kKeywordRowSize);
    for (const char* b = bytes; *b != '\0'; ++b) {
      if (std::memchr(table.rows[row], *b, n) != nullptr) return true;
    }
  }
  return false;
}

bool FilterRecords(CStdioFile& input, CStdioFile& output, const KeywordTable& table, PendingRecord& record,
                   SimdLevel level, int64_t* stopLine) {
  // Built once per pass, from the table as it stands now.
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(table, level);
  PlainJudge judge(*matcher);
  // Whole lines are taken where the input holds them unless a row holds a
  // byte of a line end, which only a piece read on its own shows as it is.
  const bool lineRuns = !SomeRowHoldsAnyOf(table, LineRun::kLineEndBytes);
  return RunRecordPass(input, output, judge, record, level, lineRuns, stopLine);
}

}  // namespace kelvane
