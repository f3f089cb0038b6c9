// The keyword test of a run with fold, kana or regex on: rows and text
// meet on characters, in the form of filter/ng/text_form.h.
//
// Rows are the table's, already in the log's encoding (rows it cannot hold
// were dropped). Each is decoded and, with fold or kana, folded; an empty
// row, and one that folding empties, never occurs. With regex, a row that
// begins and ends with '/' with at least one byte between is a PCRE2
// pattern in UTF mode (no UCP, case as written, the pattern itself not
// folded) matched against each piece's text without its line end; every
// match is bounded by PCRE2's match, depth and heap limits. Literal rows are
// sought by the keyword matcher in the folded text; before a pattern runs,
// the literals every match of it must hold are sought first, and without
// fold and kana in the piece's own bytes before it is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "filter/keyword_table.h"
#include "filter/match/keyword_matcher.h"
#include "filter/ng/folded_bytes.h"
#include "filter/ng/keyword_problem.h"
#include "filter/ng/ng_options.h"
#include "filter/ng/text_form.h"
#include "platform/simd_level.h"
#include "platform/text_encoding.h"

namespace kelvane {

// A match stopped by one of PCRE2's limits: the run fails, as a file does.
class PatternLimitError : public std::runtime_error {
 public:
  PatternLimitError(std::string pattern, int64_t line)
      : std::runtime_error("pattern limit"), m_pattern(std::move(pattern)), m_line(line) {}
  const std::string& pattern() const { return m_pattern; }  // in UTF-8, with its slashes
  int64_t line() const { return m_line; }                   // the input's line, from 1
 private:
  std::string m_pattern;
  int64_t m_line;
};

// The dialog's error box for it: the pattern, the input's path and the
// line, in the dialog's Japanese (UTF-8).
std::string PatternLimitMessage(const PatternLimitError& error, const std::string& inputPath);

// Thrown by NgMatcher::Holds before the caller knows the line.
struct PatternLimitHit {
  std::size_t pattern;
};

class NgMatcher {
 public:
  // The literal rows are sought with the kernels of level.
  NgMatcher(const NgOptions& options, TextEncoding logEncoding, SimdLevel level = DetectedSimdLevel());
  ~NgMatcher();
  NgMatcher(const NgMatcher&) = delete;
  NgMatcher& operator=(const NgMatcher&) = delete;

  // Takes the table's rows; gives the first problem found (kind kNone for
  // none), after which the matcher must not be used.
  KeywordProblem Build(const KeywordTable& table);

  // Whether some row occurs in the piece's first length bytes (up to its
  // first NUL; a line end at its end is no part of a pattern's text).
  // Throws PatternLimitHit when a match hits a limit.
  bool Holds(const char* piece, std::size_t length);

  // False only when Holds is false for every piece among bytes: the whole
  // lines of a line run (no NUL among them, no row holding a line end's
  // byte), or one piece. Cheap, and true wherever it cannot tell: with fold
  // or kana, for UTF-8 logs, and where some pattern has no literal that
  // every match holds.
  bool MayHold(const char* bytes, std::size_t length) const;

  // A pattern's row as the error names it.
  const std::string& PatternRow(std::size_t pattern) const;

 private:
  struct Pattern;

  // A row /.../: compiled, its literals noted; the problem if it is none.
  KeywordProblem AddPattern(std::string_view row);
  // Any other row, in its folded form.
  void AddLiteral(std::string_view row);
  // A text that the folded text must hold for a row to occur.
  void AddFoldedRow(std::string_view folded);

  NgOptions m_options;
  TextEncoding m_encoding;
  SimdLevel m_level;
  TextForm m_form;
  KeywordTable m_literalTable{};
  KeywordMatcherPtr m_literals;
  // Folded literals too long for the table's rows.
  std::vector<std::string> m_longLiterals;
  std::vector<Pattern> m_patterns;
  // One required literal of each pattern that has one, and the patterns
  // with none, which run on every piece.
  KeywordTable m_prefilterTable{};
  KeywordMatcherPtr m_prefilter;
  bool m_someUnfiltered = false;
  // Without fold and kana, every occurrence on characters is one of bytes
  // in the log's own encoding: the literal rows as they are and one
  // required literal of each pattern in that encoding. A piece in which
  // none of them occurs holds nothing, and is not decoded at all. Null
  // where some pattern has no such literal.
  KeywordTable m_rawTable{};
  KeywordMatcherPtr m_raw;
  bool m_rawFilters = false;
  // With fold or kana in a CP932 log, the same in the folded bytes of
  // filter/ng/folded_bytes.h: the literal rows' folded forms and one
  // required literal of each pattern, in that form (their first bytes
  // where longer than a row). Null where some pattern has no such literal.
  std::unique_ptr<FoldedBytes> m_foldedBytes;
  KeywordTable m_foldedTable{};
  KeywordMatcherPtr m_folded;
  bool m_foldedFilters = false;
  void* m_matchContext = nullptr;
  void* m_matchData = nullptr;
};

// The literals that every match of a pattern holds, as far as a plain look
// at its top level tells (none where it cannot tell).
std::vector<std::string> RequiredLiterals(std::string_view pattern);

}  // namespace kelvane
