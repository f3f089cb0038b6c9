#include "filter/ng/ng_run.h"

#include <memory>
#include <optional>

#include "filter/match/keyword_matcher.h"
#include "filter/ng/reply_chain.h"

namespace kelvane {

KeywordProblem RunPassWithOptions(const NgOptions& options, TextEncoding logEncoding, SimdLevel level,
                                  const KeywordTable& table, CStdioFile& input, CStdioFile& output, CStdioFile* removed,
                                  PendingRecord& record, RecordCounts& counts, bool& stopped, int64_t* stopLine) {
  std::unique_ptr<NgMatcher> characters;
  KeywordMatcherPtr bytes;
  PieceTest test;
  if (options.OnCharacters()) {
    characters = std::make_unique<NgMatcher>(options, logEncoding, level);
    KeywordProblem problem = characters->Build(table);
    if (problem.kind != KeywordProblem::Kind::kNone) return problem;
    test = [&characters](const char* piece, std::size_t length, int64_t line) {
      try {
        return characters->Holds(piece, length);
      } catch (const PatternLimitHit& hit) {
        throw PatternLimitError(characters->PatternRow(hit.pattern), line);
      }
    };
  } else {
    bytes = BuildKeywordMatcher(table, level);
    test = [&bytes](const char* piece, std::size_t length, int64_t) {
      return PieceHoldsKeyword(*bytes, piece, length);
    };
  }
  std::optional<ReplyChain> chain;
  if (options.chain > 0) chain.emplace(logEncoding, options.chain);
  stopped = FilterRecordsWithOptions(input, output, removed, test, chain ? &*chain : nullptr, record, counts, stopLine);
  return {};
}

}  // namespace kelvane
