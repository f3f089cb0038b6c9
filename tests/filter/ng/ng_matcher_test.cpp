// The keyword test with fold, kana and regex: rows against pieces, in both
// encodings, for each option and each pair of them.
#include "filter/ng/ng_matcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ansi_codepage.h"

namespace kelvane {
namespace {

// Runs small keyword tables through NgMatcher and checks which pieces of text hold a row, which
// rows Build refuses and what a runaway pattern does. Cases are mostly written in UTF-8, put into
// the log's encoding by InEncoding, copied into a KeywordTable by TableOf and given to Build,
// which must succeed before Holds is asked. The last tests look at the literals taken from a
// pattern and check that filtering by them changes no answer. The constants are single bits, so a
// case can join them.
constexpr unsigned kFold = 1, kKana = 2, kRegex = 4;

NgOptions OptionsOf(unsigned bits) {
  NgOptions options;
  options.fold = (bits & kFold) != 0;
  options.kana = (bits & kKana) != 0;
  options.regex = (bits & kRegex) != 0;
  return options;
}

std::string InEncoding(const std::string& utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return utf8;
  std::string out;
  if (Utf8ToCp932(utf8, out) != KeywordConversion::kConverted) return {};
  return out;
}

// The table starts zeroed and at most kKeywordRowSize - 1 bytes are copied, so a row ends in a NUL
// even when it is cut. A NUL inside a row would end it there.
KeywordTable TableOf(const std::vector<std::string>& rows) {
  KeywordTable table{};
  for (const std::string& row : rows) {
    std::strncpy(table.rows[table.count], row.c_str(), kKeywordRowSize - 1);
    ++table.count;
  }
  return table;
}

struct MatchCase {
  const char* name;
  unsigned options;
  std::vector<std::string> rows;  // UTF-8, put into the log's encoding
  std::string text;               // UTF-8, put into the log's encoding
  bool holds;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// The OnCharacters cases rest on ア being 83 41 in CP932: its second byte is the letter A, which a
// search by bytes would find. Fold and kana change the text but not a pattern, so /ABC/ misses ABC
// once the text has become abc, and /ア/ misses ア once it has become あ. A pattern sees the line
// without its line feed, so /c\n/ finds nothing.
const MatchCase kMatchCases[] = {
    // fold
    {"FoldFullWidth", kFold, {"abc123"}, "xxＡＢＣ１２３xx\n", true},
    {"FoldRowFolded", kFold, {"ＡＢＣ"}, "abc\n", true},
    {"FoldUpperCase", kFold, {"url"}, "see URL here\n", true},
    {"FoldHalfWidthKatakana", kFold, {"アフィリエイト"}, "ｱﾌｨﾘｴｲﾄ\n", true},
    {"FoldVoiced", kFold, {"ガ"}, "ｶﾞ\n", true},
    {"FoldIdeographicSpace", kFold, {"a b"}, "a　b\n", true},
    {"FoldNoKana", kFold, {"あ"}, "ア\n", false},
    {"FoldMissing", kFold, {"abd"}, "ＡＢＣ\n", false},
    {"FoldOnCharacters", kFold, {"a"}, "ア\n", false},
    // kana
    {"KanaKatakanaText", kKana, {"あいう"}, "アイウ\n", true},
    {"KanaKatakanaRow", kKana, {"アイウ"}, "あいう\n", true},
    {"KanaNoFold", kKana, {"あ"}, "ｱ\n", false},
    {"KanaCaseStays", kKana, {"a"}, "A\n", false},
    {"KanaOnCharacters", kKana, {"A"}, "ア\n", false},
    // regex
    {"RegexMatches", kRegex, {"/a.c/"}, "xabcx\n", true},
    {"RegexNoMatch", kRegex, {"/a.c/"}, "xacx\n", false},
    {"RegexCharacterDot", kRegex, {"/^.$/"}, "ア\n", true},
    {"RegexAnchoredAtLineEnd", kRegex, {"/c$/"}, "abc\n", true},
    {"RegexNoLineEndInText", kRegex, {"/c\\n/"}, "abc\n", false},
    {"RegexDigitIsAscii", kRegex, {"/\\d/"}, "１\n", false},
    {"RegexCaseAsWritten", kRegex, {"/ABC/"}, "abc\n", false},
    {"RegexLiteralRowsToo", kRegex, {"/zz/", "b"}, "abc\n", true},
    {"RegexOneByteBetween", kRegex, {"/b/"}, "abc\n", true},
    {"RegexDoubleSlashIsLiteral", kRegex, {"//"}, "a//b\n", true},
    {"RegexOffSlashesLiteral", 0, {"/a.c/"}, "abc\n", false},
    {"RegexAlternatives", kRegex, {"/foo|bar/"}, "xbarx\n", true},
    {"RegexOnCharacters", kRegex, {"A"}, "ア\n", false},
    {"RegexJapanese", kRegex, {"/宣伝.*です/"}, "宣伝のためです\n", true},
    // pairs
    {"FoldKana", kFold | kKana, {"あふぃりえいと"}, "ｱﾌｨﾘｴｲﾄ\n", true},
    {"FoldKanaUpper", kFold | kKana, {"あurl"}, "アＵＲＬ\n", true},
    {"FoldRegexFoldedText", kFold | kRegex, {"/abc/"}, "ＡＢＣ\n", true},
    {"FoldRegexPatternNotFolded", kFold | kRegex, {"/ABC/"}, "ABC\n", false},
    {"FoldRegexLiteral", kFold | kRegex, {"/x/", "ＵＲＬ"}, "url\n", true},
    {"KanaRegexHiragana", kKana | kRegex, {"/あ.う/"}, "アイウ\n", true},
    {"KanaRegexKatakanaPattern", kKana | kRegex, {"/ア/"}, "ア\n", false},
    {"AllThree", kFold | kKana | kRegex, {"/が+/"}, "ｶﾞｶﾞ\n", true},
};

class NgMatchTest : public ::testing::TestWithParam<std::tuple<MatchCase, TextEncoding>> {};

TEST_P(NgMatchTest, Holds) {
  const auto& [c, encoding] = GetParam();
  std::vector<std::string> rows;
  for (const std::string& row : c.rows) rows.push_back(InEncoding(row, encoding));
  const std::string text = InEncoding(c.text, encoding);
  // InEncoding gives an empty string when CP932 lacks a character, and a case that expects false
  // would then pass without testing anything.
  ASSERT_FALSE(text.empty());
  NgMatcher matcher(OptionsOf(c.options), encoding);
  const KeywordProblem problem = matcher.Build(TableOf(rows));
  ASSERT_EQ(problem.kind, KeywordProblem::Kind::kNone) << problem.detail;
  EXPECT_EQ(matcher.Holds(text.data(), text.size()), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Ng, NgMatchTest,
                         ::testing::Combine(::testing::ValuesIn(kMatchCases),
                                            ::testing::Values(TextEncoding::kCp932, TextEncoding::kUtf8)),
                         [](const auto& p) {
                           // The encoding at the end keeps the two runs of a case apart, as in
                           // FoldVoiced_Cp932. GoogleTest takes only letters, digits and
                           // underscores in these names and refuses duplicates.
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == TextEncoding::kUtf8 ? "_Utf8" : "_Cp932");
                         });

TEST(NgMatchTest, CharacterCutAtThePiecesEndMatchesNothing) {
  // The lead byte of ア (83) cut off at the end, and a row of its trail
  // byte 'A' (folded, a).
  NgMatcher matcher(OptionsOf(kFold), TextEncoding::kCp932);
  ASSERT_EQ(matcher.Build(TableOf({"a"})).kind, KeywordProblem::Kind::kNone);
  EXPECT_FALSE(matcher.Holds("x\x83", 2));
  // 83 41 is ア, in which no A is found; 83 30 begins nothing, and A follows.
  EXPECT_FALSE(
      matcher.Holds("x\x83"
                    "A",
                    3));
  // The literal is split because \x takes every hex digit after it, so 83, 0 and A would be read
  // as one escape. The four bytes are x, 83, 30 and 41, and the last folds to the row's a.
  EXPECT_TRUE(
      matcher.Holds("x\x83"
                    "0A",
                    4));
}

// Build reports no problem for such rows; they are just not found, even where the text has the
// same bytes.
TEST(NgMatchTest, ARowWithAByteOfNoCharacterNeverOccurs) {
  for (const unsigned options : {kRegex, kFold, kKana | kRegex}) {
    NgMatcher matcher(OptionsOf(options), TextEncoding::kCp932);
    ASSERT_EQ(matcher.Build(TableOf({"\x80", "x\x83"})).kind, KeywordProblem::Kind::kNone);
    EXPECT_FALSE(
        matcher.Holds("a\x80"
                      "b\n",
                      4))
        << options;
    EXPECT_FALSE(matcher.Holds("x\x83", 2)) << options;
    // FF stands in neither row, but DecodeToUtf8 writes 80 and FF as the same mark, so rows
    // compared by marks alone would be found here.
    EXPECT_FALSE(matcher.Holds("\xFF", 1)) << options;
  }
}

// A plain substring search finds an empty string everywhere, so a row left with no characters must
// be passed over, or every line would hold it.
TEST(NgMatchTest, RowsThatNeverOccur) {
  // An empty row, and one that folding empties (a soft hyphen alone).
  NgMatcher matcher(OptionsOf(kFold), TextEncoding::kUtf8);
  ASSERT_EQ(matcher.Build(TableOf({"", "\xC2\xAD"})).kind, KeywordProblem::Kind::kNone);
  EXPECT_FALSE(matcher.Holds("abc\n", 4));
  EXPECT_FALSE(matcher.Holds("\n", 1));
}

struct ProblemCase {
  const char* name;
  std::string row;
  KeywordProblem::Kind kind;
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

// A row that begins with a slash needs a second one to close it, so a slash alone counts as not
// closed. The kPatternNotCompiled rows are closed, but what lies between the slashes is no valid
// pattern; FF occurs in no UTF-8 text.
const ProblemCase kProblemCases[] = {
    {"LostClosingSlash", "/abc", KeywordProblem::Kind::kPatternNotClosed},
    {"SlashAlone", "/", KeywordProblem::Kind::kPatternNotClosed},
    {"UnbalancedParenthesis", "/a(b/", KeywordProblem::Kind::kPatternNotCompiled},
    {"NothingToRepeat", "/*/", KeywordProblem::Kind::kPatternNotCompiled},
    {"InvalidUtf8", "/a\xFF/", KeywordProblem::Kind::kPatternNotCompiled},
};

class NgProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(NgProblemTest, EndsTheRun) {
  const ProblemCase& c = GetParam();
  NgMatcher matcher(OptionsOf(kRegex), TextEncoding::kUtf8);
  const KeywordProblem problem = matcher.Build(TableOf({"fine", c.row}));
  EXPECT_EQ(problem.kind, c.kind);
  if (c.kind == KeywordProblem::Kind::kPatternNotCompiled) {
    EXPECT_FALSE(problem.detail.empty());
  }
  // The same row without regex is a literal.
  NgMatcher literal(OptionsOf(kFold), TextEncoding::kUtf8);
  EXPECT_EQ(literal.Build(TableOf({"fine", c.row})).kind, KeywordProblem::Kind::kNone);
}

INSTANTIATE_TEST_SUITE_P(Ng, NgProblemTest, ::testing::ValuesIn(kProblemCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The row also has an unbalanced parenthesis, yet the missing slash is what is reported. Its CP932
// bytes come back as UTF-8 in problem.row.
TEST(NgMatchTest, ProblemNamesTheRowInUtf8) {
  NgMatcher matcher(OptionsOf(kRegex), TextEncoding::kCp932);
  const KeywordProblem problem = matcher.Build(TableOf({"/\x90\xE9\x93\x60("}));  // /宣伝(
  EXPECT_EQ(problem.kind, KeywordProblem::Kind::kPatternNotClosed);
  EXPECT_EQ(problem.row, "/宣伝(");
}

TEST(NgMatchTest, AMatchPastTheLimitThrows) {
  // Nested repeats over a long run that does not match: catastrophic
  // backtracking, stopped by the match limit.
  NgMatcher matcher(OptionsOf(kRegex), TextEncoding::kUtf8);
  ASSERT_EQ(matcher.Build(TableOf({"/(a+)+$/"})).kind, KeywordProblem::Kind::kNone);
  // Sixty a's can be split among the repeats in 2^59 ways, and each fails at the b, so an
  // unlimited search would not end in practice.
  const std::string text = std::string(60, 'a') + "b\n";
  try {
    matcher.Holds(text.data(), text.size());
    FAIL() << "no limit hit";
  } catch (const PatternLimitHit& hit) {
    EXPECT_EQ(matcher.PatternRow(hit.pattern), "/(a+)+$/");
  }
}

struct LiteralCase {
  const char* pattern;
  std::vector<std::string> literals;
};

TEST(RequiredLiteralsTest, TakesOnlyWhatEveryMatchHolds) {
  // A ?, * or {0,2} takes the character before it out of the run, so ab?c gives a and c. A + keeps
  // it but ends the run, as more may follow, so ab+c gives ab and c. Alternatives, inline options
  // and a leading verb give an empty list, and the c after \x{41} is left out: too few literals do
  // no harm, but one that some match lacks would lose that match.
  const LiteralCase kCases[] = {
      {"宣伝.*です", {"宣伝", "です"}},
      {"abc", {"abc"}},
      {"ab?c", {"a", "c"}},
      {"ab*c", {"a", "c"}},
      {"ab+c", {"ab", "c"}},
      {"ab{0,2}c", {"a", "c"}},
      {"a(bc)?d", {"a", "d"}},
      {"a[bc]d", {"a", "d"}},
      {"a\\.b", {"a.b"}},
      {"a\\db", {"a", "b"}},
      {"foo|bar", {}},
      {"(?i)abc", {}},
      {"(*UTF)abc", {}},
      {"ab\\x{41}c", {"ab"}},
      {"^a$", {"a"}},
      {"ア?イ", {"イ"}},
  };
  for (const LiteralCase& c : kCases) EXPECT_EQ(RequiredLiterals(c.pattern), c.literals) << c.pattern;
}

// With and without the prefilter the answers are the same: a pattern whose
// literals are hidden from it ((?:) keeps its meaning) is matched on every
// piece.
TEST(NgMatchTest, PrefilterGivesTheAnswersOfThePatterns) {
  const char* const kPatterns[] = {"/宣伝.*です/", "/ab+c/", "/x\\.y/", "/a[bc]d/", "/ア?イ$/"};
  // です宣伝 and ad hold both literals of a pattern without matching it, so the pattern itself must
  // refuse them; 宣伝 alone already lacks a literal.
  const char* const kTexts[] = {"宣伝です\n", "宣伝\n", "です宣伝\n", "abbc\n", "ac\n",   "x.y\n",
                                "xzy\n",      "acd\n",  "ad\n",       "イ\n",   "アイ\n", "イア\n"};
  for (const char* pattern : kPatterns) {
    // Adding 1 skips the opening slash, so /ab+c/ becomes /(?:)ab+c/, an empty group before the
    // same pattern.
    const std::string hidden = std::string("/(?:)") + (pattern + 1);
    NgMatcher filtered(OptionsOf(kRegex), TextEncoding::kUtf8);
    NgMatcher plain(OptionsOf(kRegex), TextEncoding::kUtf8);
    ASSERT_EQ(filtered.Build(TableOf({pattern})).kind, KeywordProblem::Kind::kNone);
    ASSERT_EQ(plain.Build(TableOf({hidden})).kind, KeywordProblem::Kind::kNone);
    for (const char* text : kTexts) {
      EXPECT_EQ(filtered.Holds(text, std::strlen(text)), plain.Holds(text, std::strlen(text)))
          << pattern << " in " << text;
    }
  }
}

}  // namespace
}  // namespace kelvane
