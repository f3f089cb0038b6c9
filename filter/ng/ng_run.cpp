/*
 * Chooses the keyword test of a run and drives the pass with it. With fold, kana or regex, an
 * NgMatcher built from the table does the testing; otherwise a byte matcher does. Either is
 * wrapped in a KeywordTest, which the pass calls back as records close.
 */
#include "filter/ng/ng_run.h"

#include <memory>
#include <optional>

#include "filter/match/keyword_matcher.h"
#include "filter/ng/reply_chain.h"
#include "filter/record_pass.h"
#include "platform/stdio_file.h"

namespace kelvane {

KeywordProblem RunPassWithOptions(const NgOptions& options, TextEncoding logEncoding, SimdLevel level,
                                  const KeywordTable& table, CStdioFile& input, CStdioFile& output, CStdioFile* removed,
                                  PendingRecord& record, RecordCounts& counts, bool& stopped, int64_t* stopLine) {
  // Declared out here because the test's lambdas hold only references to the matchers, which must
  // outlive the pass.
  std::unique_ptr<NgMatcher> characters;
  KeywordMatcherPtr bytes;
  // Many lines are ruled out at once unless a row holds a line end's byte,
  // which only a piece read on its own shows as it is.
  const bool spans = !SomeRowHoldsAnyOf(table, LineRun::kLineEndBytes);
  std::optional<KeywordTest> test;
  if (options.OnCharacters()) {
    characters = std::make_unique<NgMatcher>(options, logEncoding, level);
    KeywordProblem problem = characters->Build(table);
    // Rows that cannot be read end the run before the pass starts, with stopped and counts
    // untouched.
    if (problem.kind != KeywordProblem::Kind::kNone) return problem;
    NgMatcher& matcher = *characters;
    test.emplace(
        [&matcher](const char* piece, std::size_t length, int64_t line) {
          try {
            return matcher.Holds(piece, length);
          } catch (const PatternLimitHit& hit) {
            // The hit tells only the pattern and the pass only the line; the error needs both.
            throw PatternLimitError(matcher.PatternRow(hit.pattern), line);
          }
        },
        spans ? SpanTest([&matcher](const char* span, std::size_t length) { return matcher.MayHold(span, length); })
              : SpanTest());
  } else {
    bytes = BuildKeywordMatcher(table, level);
    const KeywordMatcher& matcher = *bytes;
    const auto holds = [&matcher](const char* span, std::size_t length) {
      return PieceHoldsKeyword(matcher, span, length);
    };
    // The same search serves one piece or many lines, so the final true marks its span answer as
    // exact. The character matcher's span test lacks that mark, and its true is still checked
    // piece by piece.
    test.emplace([holds](const char* piece, std::size_t length, int64_t) { return holds(piece, length); },
                 spans ? SpanTest(holds) : SpanTest(), true);
  }
  std::optional<ReplyChain> chain;
  if (options.chain > 0) chain.emplace(logEncoding, options.chain, level);
  stopped = FilterRecordsWithOptions(input, output, removed, *test, chain ? &*chain : nullptr, record, counts, stopLine,
                                     level);
  return {};
}

}  // namespace kelvane
