/*
 * Decides whether a piece of text holds one of a table's rows, as literals or as PCRE2 patterns,
 * and does the cheap tests first. Build sorts the rows into patterns and literals and fills one
 * table for each search: folded text, pattern prefilter, raw bytes and folded bytes. Holds then
 * goes from the raw bytes to the decoded text, its literals, the prefilter and last the patterns,
 * while MayHold asks only the byte searches. A byte search can be trusted to say no only if each
 * row that can occur gave it an entry, so a row that cannot do so turns that search off.
 * LiteralScan supplies the patterns' entries.
 */
#include "filter/ng/ng_matcher.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "filter/limits.h"
#include "filter/ng/characters.h"
#include "platform/ansi_codepage.h"

namespace kelvane {

// Has no destructor, so that moving it within m_patterns frees nothing: NgMatcher's destructor
// frees code, once for each pattern.
struct NgMatcher::Pattern {
  pcre2_code* code = nullptr;
  std::string row;  // with its slashes, in UTF-8
  // Longest first once AddPattern has sorted them, so front() is the one that goes into the
  // tables.
  std::vector<std::string> literals;
};

namespace {

// Copies text into the table's next row if it fits; false if it does not.
bool AddRow(KeywordTable& table, std::string_view text) {
  // A text as long as the row is refused too, since the row needs one byte for its NUL.
  if (text.size() >= static_cast<std::size_t>(kKeywordRowSize) || table.count >= kKeywordRows) return false;
  std::memcpy(table.rows[table.count], text.data(), text.size());
  table.rows[table.count][text.size()] = '\0';
  ++table.count;
  return true;
}

// The piece's text without its line end.
std::string_view WithoutLineEnd(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

// '+' is left out because it asks for at least one: every match of ab+ still holds "ab", while one
// of ab* may hold only "a".
bool IsQuantifier(char c) { return c == '*' || c == '?' || c == '{'; }

// Removes the last character (UTF-8) of run.
void DropLastCharacter(std::string& run) {
  while (!run.empty()) {
    const auto b = static_cast<unsigned char>(run.back());
    run.pop_back();
    // Bytes 10xxxxxx continue a character, so the loop ends after removing the first byte that is
    // not one: for E3 81 82 it takes 82, 81 and then E3.
    if ((b & 0xC0) != 0x80) break;
  }
}

// Skips a character class that begins at i ('['), giving the index after
// its ']', or npos.
std::size_t SkipClass(std::string_view p, std::size_t i) {
  ++i;
  if (i < p.size() && p[i] == '^') ++i;
  // A ']' in first place is a member and does not close the class: for "[]a]" the result is 4, not
  // 2.
  if (i < p.size() && p[i] == ']') ++i;
  while (i < p.size()) {
    if (p[i] == '\\') {
      i += 2;
    } else if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {
      // The ']' of a name such as [:digit:] must not be taken for the end of the class around it.
      const std::size_t end = p.find(":]", i + 2);
      if (end == std::string_view::npos) return end;
      i = end + 2;
    } else if (p[i] == ']') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

// Skips a group that begins at i ('('), giving the index after its ')', or
// npos.
std::size_t SkipGroup(std::string_view p, std::size_t i) {
  // Parentheses that are escaped or inside a class do not count: in "(a(b)[)]c)d" depth goes 1, 2,
  // 1, the class is skipped whole, and the result is 10, the index of d.
  int depth = 0;
  while (i < p.size()) {
    if (p[i] == '\\') {
      i += 2;
    } else if (p[i] == '[') {
      i = SkipClass(p, i);
      if (i == std::string_view::npos) return i;
    } else if (p[i] == '(') {
      ++depth;
      ++i;
    } else if (p[i] == ')') {
      ++i;
      if (--depth == 0) return i;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

namespace {

// The literals of a pattern's top level, read left to right.
class LiteralScan {
 public:
  explicit LiteralScan(std::string_view pattern) : m_p(pattern) {}

  // Gathers plain signs in m_run and cuts the run wherever the text of a match may vary:
  // "ab*c(d)ef" gives "a", "c" and "ef". What stands in a group is passed over, not searched.
  std::vector<std::string> Run() {
    // Inline options ((?i) and the like) and verbs may change what every
    // literal means.
    if (m_p.find("(?") != std::string_view::npos || m_p.find("(*") != std::string_view::npos) return {};
    while (m_i < m_p.size()) {
      bool took = false;
      switch (Step(took)) {
        case Next::kGoOn:
          break;
        case Next::kStopKeep:
          EndRun();
          return m_literals;
        case Next::kStopNone:
          return {};
      }
      // A quantifier on the sign just taken.
      if (took && m_i < m_p.size() && IsQuantifier(m_p[m_i])) {
        // Only the last sign is optional, so the signs before it stay a literal of their own. The
        // quantifier itself is left for the next Step to pass.
        DropLastCharacter(m_run);
        EndRun();
      }
    }
    EndRun();
    return m_literals;
  }

 private:
  enum class Next {
    kGoOn,
    kStopKeep,  // what was found so far stays required
    kStopNone,  // nothing is required (a top-level alternative)
  };

  // Handles what stands at m_i and moves past it. took is set only where a sign joined m_run,
  // which tells Run that a quantifier coming next applies to that sign.
  Next Step(bool& took) {
    const char c = m_p[m_i];
    switch (c) {
      case '|':
        return Next::kStopNone;
      case '\\':
        return Escape(took);
      case '[':
      case '(':
        EndRun();
        m_i = c == '[' ? SkipClass(m_p, m_i) : SkipGroup(m_p, m_i);
        return m_i == std::string_view::npos ? Next::kStopKeep : Next::kGoOn;
      case '.':
      case '^':
      case '$':
      case ')':
        EndRun();
        ++m_i;
        return Next::kGoOn;
      case '*':
      case '?':
      case '{':
      case '+':
        return Quantifier(c);
      default:
        // Characters beyond ASCII arrive here one byte at a time and are whole again in m_run by
        // the time a quantifier can follow.
        m_run += c;
        ++m_i;
        took = true;
        return Next::kGoOn;
    }
  }

  Next Escape(bool& took) {
    if (m_i + 1 >= m_p.size()) {
      m_i = m_p.size();
      return Next::kGoOn;
    }
    const auto e = static_cast<unsigned char>(m_p[m_i + 1]);
    m_i += 2;
    if (e < 0x80 && std::isalnum(e) == 0) {
      // An escaped sign is the sign itself.
      m_run += static_cast<char>(e);
      took = true;
      return Next::kGoOn;
    }
    // \x{...}, \p{...}, \Q...\E, back references: what follows is not told
    // apart here.
    if (e == 0 || std::strchr("dDsSwWbBhHvVRXKAzZGntrfea", static_cast<int>(e)) == nullptr) return Next::kStopKeep;
    // These letters stand for a kind of character, a position or a control character, written in
    // two bytes. They add nothing to a literal but must part the text on either side.
    EndRun();
    return Next::kGoOn;
  }

  // The atom before the quantifier may be absent (or repeated, with '+').
  Next Quantifier(char c) {
    // Run has already dropped the sign before '*', '?' or '{', so the run is empty here and no
    // second sign is lost. With '+' the run is kept whole.
    if (c != '+') DropLastCharacter(m_run);
    EndRun();
    if (c != '{') {
      ++m_i;
      return Next::kGoOn;
    }
    // The counts must not be read as text: "ab{2,3}c" gives "a" and "c", not "2,3".
    const std::size_t end = m_p.find('}', m_i);
    if (end == std::string_view::npos) return Next::kStopKeep;
    m_i = end + 1;
    return Next::kGoOn;
  }

  void EndRun() {
    // Empty runs are never stored, so every literal has at least one byte and a search for it
    // means something.
    if (!m_run.empty()) m_literals.push_back(m_run);
    m_run.clear();
  }

  std::string_view m_p;
  std::size_t m_i = 0;
  std::string m_run;
  std::vector<std::string> m_literals;
};

}  // namespace

std::vector<std::string> RequiredLiterals(std::string_view pattern) { return LiteralScan(pattern).Run(); }

NgMatcher::NgMatcher(const NgOptions& options, TextEncoding logEncoding, SimdLevel level)
    : m_options(options), m_encoding(logEncoding), m_level(level), m_form(logEncoding, options.fold, options.kana) {
  // Other encodings get no folded bytes, so with fold or kana in such a log MayHold has no search
  // to ask and answers true.
  if (m_encoding == TextEncoding::kCp932 && (options.fold || options.kana)) {
    m_foldedBytes = std::make_unique<FoldedBytes>(options.fold, options.kana, level);
  }
}

// The match data and context are still null if Build made none, which PCRE2's free functions
// accept.
NgMatcher::~NgMatcher() {
  for (Pattern& pattern : m_patterns) pcre2_code_free(pattern.code);
  pcre2_match_data_free(static_cast<pcre2_match_data*>(m_matchData));
  pcre2_match_context_free(static_cast<pcre2_match_context*>(m_matchContext));
}

std::string PatternLimitMessage(const PatternLimitError& error, const std::string& inputPath) {
  return "正規表現 " + error.pattern() + " の照合が " + inputPath + " の " + std::to_string(error.line()) +
         " 行目で上限に達しました。";
}

// The index is the one carried by PatternLimitHit, and must be below the number of patterns.
const std::string& NgMatcher::PatternRow(std::size_t pattern) const { return m_patterns[pattern].row; }

KeywordProblem NgMatcher::AddPattern(std::string_view row) {
  if (row.size() < 3 || row.back() != '/') {
    return {KeywordProblem::Kind::kPatternNotClosed, DecodeToUtf8(m_encoding, row), {}};
  }
  Pattern pattern;
  pattern.row = DecodeToUtf8(m_encoding, row);
  // A view into pattern.row, so it may be used only until the pattern is moved into m_patterns
  // below.
  const std::string_view source = std::string_view(pattern.row).substr(1, pattern.row.size() - 2);
  int error = 0;
  PCRE2_SIZE offset = 0;
  // PCRE2_MATCH_INVALID_UTF lets a match run over text that is not valid UTF-8 instead of failing
  // with an error.
  pattern.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                               PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (pattern.code == nullptr) {
    PCRE2_UCHAR reason[256];
    pcre2_get_error_message(error, reason, sizeof reason);
    return {KeywordProblem::Kind::kPatternNotCompiled, pattern.row, reinterpret_cast<const char*>(reason)};
  }
  pattern.literals = RequiredLiterals(source);
  std::sort(pattern.literals.begin(), pattern.literals.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  // Such a pattern may match where no literal of any row occurs, so the byte searches can no
  // longer rule out a piece, and Holds must not return early on the prefilter.
  if (pattern.literals.empty()) {
    m_someUnfiltered = true;
    m_rawFilters = false;
    m_foldedFilters = false;
  } else {
    // A literal's leading bytes occur wherever it does.
    AddRow(m_prefilterTable, std::string_view(pattern.literals.front()).substr(0, kKeywordRowSize - 1));
    // The literal is sought in the folded text as it stands.
    if (m_foldedBytes != nullptr) AddFoldedRow(pattern.literals.front());
    std::string raw(pattern.literals.front());
    if (m_encoding == TextEncoding::kCp932) {
      std::string inCp932;
      // A literal that CP932 cannot express is left empty, which turns the raw search off below.
      if (Utf8ToCp932(raw, inCp932) != KeywordConversion::kConverted) inCp932.clear();
      raw = inCp932;
    }
    if (raw.empty() || !AddRow(m_rawTable, std::string_view(raw).substr(0, kKeywordRowSize - 1))) {
      m_rawFilters = false;
    }
  }
  m_patterns.push_back(std::move(pattern));
  return {};
}

void NgMatcher::AddLiteral(std::string_view row) {
  const std::string folded(m_form.Of(row));
  // A row of no characters, or holding a byte that begins none (which
  // matches nothing), never occurs.
  if (folded.empty() || folded.find(kNoCharacterByte) != std::string::npos) return;
  if (!AddRow(m_rawTable, row)) m_rawFilters = false;
  // Decoding can lengthen a row, as a kanji of two bytes in CP932 takes three in UTF-8, so a row
  // that fitted its table may not fit here. Holds seeks these one by one.
  if (!AddRow(m_literalTable, folded)) m_longLiterals.push_back(folded);
  if (m_foldedBytes != nullptr) AddFoldedRow(folded);
}

void NgMatcher::AddFoldedRow(std::string_view folded) {
  const std::string bytes = m_foldedBytes->OfFolded(folded);
  if (!AddRow(m_foldedTable, std::string_view(bytes).substr(0, kKeywordRowSize - 1))) m_foldedFilters = false;
}

KeywordProblem NgMatcher::Build(const KeywordTable& table) {
  m_literalTable.count = 0;
  m_prefilterTable.count = 0;
  m_rawTable.count = 0;
  m_foldedTable.count = 0;
  // Both flags are set before the rows are read, because adding rows can only clear them. They are
  // never both true: one needs fold and kana off, the other needs one of them on.
  m_rawFilters = !m_options.fold && !m_options.kana;
  m_foldedFilters = m_foldedBytes != nullptr;
  for (int32_t r = 0; r < table.count && r < kKeywordRows; ++r) {
    // strnlen keeps the read inside a row that is full and has no NUL.
    const std::string_view row(table.rows[r], strnlen(table.rows[r], kKeywordRowSize));
    if (row.empty()) continue;
    // "//" has nothing between its slashes and is sought as a literal, whereas "/" alone goes to
    // AddPattern and is reported as not closed.
    if (m_options.regex && row.front() == '/' && row != "//") {
      KeywordProblem problem = AddPattern(row);
      if (problem.kind != KeywordProblem::Kind::kNone) return problem;
    } else {
      AddLiteral(row);
    }
  }
  m_literals = BuildKeywordMatcher(m_literalTable, m_level);
  // A matcher left null means that its search cannot be relied on, and MayHold and Holds then pass
  // over it.
  if (m_rawFilters) m_raw = BuildKeywordMatcher(m_rawTable, m_level);
  if (m_foldedFilters) m_folded = BuildKeywordMatcher(m_foldedTable, m_level);
  if (!m_patterns.empty()) {
    m_prefilter = BuildKeywordMatcher(m_prefilterTable, m_level);
    auto* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kPatternMatchLimit);
    pcre2_set_depth_limit(context, kPatternDepthLimit);
    pcre2_set_heap_limit(context, kPatternHeapLimitKiB);
    m_matchContext = context;
    // One pair of offsets is enough, as only whether a match exists is asked.
    m_matchData = pcre2_match_data_create(1, nullptr);
  }
  return {};
}

bool NgMatcher::MayHold(const char* bytes, std::size_t length) const {
  if (m_folded != nullptr) {
    const std::string_view form = m_foldedBytes->Of(bytes, length);
    return PieceHoldsKeyword(*m_folded, form.data(), form.size());
  }
  // With neither search built the answer is true, so that the caller goes on to Holds.
  return m_raw == nullptr || PieceHoldsKeyword(*m_raw, bytes, length);
}

bool NgMatcher::Holds(const char* piece, std::size_t length) {
  if (m_raw != nullptr && !PieceHoldsKeyword(*m_raw, piece, length)) return false;
  const std::string_view text = m_form.Of(std::string_view(piece, length));
  if (m_literalTable.count > 0 && PieceHoldsKeyword(*m_literals, text.data(), text.size())) return true;
  for (const std::string& literal : m_longLiterals) {
    if (text.find(literal) != std::string_view::npos) return true;
  }
  if (m_patterns.empty()) return false;
  const std::string_view subject = WithoutLineEnd(text);
  // The prefilter holds only the start of one literal for each pattern, so a hit proves nothing
  // yet, but a miss rules out all patterns at once.
  if (!m_someUnfiltered && !PieceHoldsKeyword(*m_prefilter, subject.data(), subject.size())) return false;
  for (std::size_t i = 0; i < m_patterns.size(); ++i) {
    const Pattern& pattern = m_patterns[i];
    // For a pattern without literals any_of gives false, so it always runs.
    const bool absent = std::any_of(pattern.literals.begin(), pattern.literals.end(),
                                    [&](const std::string& l) { return subject.find(l) == std::string_view::npos; });
    if (absent) continue;
    const int rc =
        pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                    static_cast<pcre2_match_data*>(m_matchData), static_cast<pcre2_match_context*>(m_matchContext));
    // Zero is a match too: PCRE2 returns it when the pattern has more groups than the match data
    // has pairs, as (a)b does with the single pair made in Build.
    if (rc >= 0) return true;
    // Any result other than a match or no match ends the search here, even if a later pattern
    // would have matched.
    if (rc != PCRE2_ERROR_NOMATCH) throw PatternLimitHit{i};
  }
  return false;
}

}  // namespace kelvane
