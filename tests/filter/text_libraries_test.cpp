// The text libraries as both builds link them: utf8proc's NFKC_Casefold and
// PCRE2 in UTF mode with its limits. Linux takes Debian's shared libraries,
// the Windows build its static ones cross-built from Debian's source
// packages; this one table of answers runs on both, so a folding or a match
// that differs between the two systems fails here first.
#include <pcre2.h>
#include <utf8proc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kelvane {
namespace {

// The versions of Debian 12's packages, which the Windows build cross-builds
// from their sources: the same code, the same Unicode tables.
TEST(TextLibrariesTest, AreDebianTwelvesVersions) {
  EXPECT_STREQ(utf8proc_version(), "2.8.0");
  EXPECT_STREQ(utf8proc_unicode_version(), "15.0.0");
  char pcre2Version[64] = {};
  ASSERT_GT(pcre2_config(PCRE2_CONFIG_VERSION, pcre2Version), 0);
  EXPECT_STREQ(pcre2Version, "10.42 2022-12-11");
  char pcre2Unicode[64] = {};
  ASSERT_GT(pcre2_config(PCRE2_CONFIG_UNICODE_VERSION, pcre2Unicode), 0);
  EXPECT_STREQ(pcre2Unicode, "14.0.0");
}

// Built alike: Unicode and the JIT in, a line feed ends a line, and the same
// limits where a match sets none.
TEST(TextLibrariesTest, PcreIsBuiltAlike) {
  uint32_t value = 0;
  pcre2_config(PCRE2_CONFIG_UNICODE, &value);
  EXPECT_EQ(value, 1u);
  pcre2_config(PCRE2_CONFIG_JIT, &value);
  EXPECT_EQ(value, 1u);
  pcre2_config(PCRE2_CONFIG_NEWLINE, &value);
  EXPECT_EQ(value, static_cast<uint32_t>(PCRE2_NEWLINE_LF));
  pcre2_config(PCRE2_CONFIG_MATCHLIMIT, &value);
  EXPECT_EQ(value, 10000000u);
  pcre2_config(PCRE2_CONFIG_DEPTHLIMIT, &value);
  EXPECT_EQ(value, 10000000u);
  pcre2_config(PCRE2_CONFIG_HEAPLIMIT, &value);
  EXPECT_EQ(value, 20000000u);
  pcre2_config(PCRE2_CONFIG_LINKSIZE, &value);
  EXPECT_EQ(value, 2u);
}

// ---- utf8proc: NFKC_Casefold ----

struct FoldCase {
  const char* name;
  std::string text;
  std::string folded;  // empty: the text is no UTF-8 and is refused
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

// NFKC_Casefold of the text as utf8proc_NFKC_Casefold makes it, but with the
// length given, so that a NUL is a character and an error has its code.
utf8proc_ssize_t FoldNfkcCasefold(const std::string& text, std::string* folded) {
  utf8proc_uint8_t* result = nullptr;
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                                      UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);
  const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                               static_cast<utf8proc_ssize_t>(text.size()), &result, options);
  if (length >= 0) {
    folded->assign(reinterpret_cast<const char*>(result), static_cast<size_t>(length));
  }
  std::free(result);
  return length;
}

const FoldCase kFoldCases[] = {
    {"FullWidthLettersAndDigits", "ＡＢＣ１２３", "abc123"},
    {"FullWidthUrl", "ＵＲＬ", "url"},
    {"HalfWidthKanaWithVoicedMark", "ｶﾞ", "ガ"},
    {"HalfWidthKanaWithSemiVoicedMark", "ﾊﾟ", "パ"},
    {"HalfWidthKanaWord", "ｱﾌｨﾘｴｲﾄ", "アフィリエイト"},
    {"HalfWidthProlongedSound", "ｰ", "ー"},
    {"AsciiUpperCase", "A", "a"},
    {"MixedCaseWord", "SpAm", "spam"},
    {"IdeographicSpace", "\u3000", " "},
    {"FullWidthTilde", "～", "~"},
    {"FullWidthExclamation", "！", "!"},
    {"SharpS", "ß", "ss"},
    {"CapitalSharpS", "ẞ", "ss"},
    {"LigatureFi", "ﬁ", "fi"},
    {"OhmSign", "Ω", "ω"},
    {"FinalSigma", "ΣΑΣ", "σασ"},
    {"DottedCapitalI", "İ", "i\u0307"},
    {"TitleCaseDigraph", "ǅ", "dž"},
    {"CircledDigit", "①", "1"},
    {"VulgarFraction", "¼", "1\u20444"},
    {"SquareEraName", "㍻", "平成"},
    {"ParenthesizedIdeograph", "㈱", "(株)"},
    {"CombiningRingComposes", "A\u030A", "å"},
    {"SoftHyphenIgnored", "a\u00ADb", "ab"},
    {"ZeroWidthSpaceIgnored", "a\u200Bb", "ab"},
    {"HiraganaKanjiUnchanged", "あいう漢字", "あいう漢字"},
    {"KatakanaStaysKatakana", "アイウ", "アイウ"},
    {"AsciiPunctuationUnchanged", ">>12-3,4", ">>12-3,4"},
    {"FullWidthAnchor", "＞＞１２－３，４", ">>12-3,4"},
    {"Empty", "", ""},
    {"LoneContinuationByte", "a\x80", ""},
    {"CutOffSequence", "\xE3\x81", ""},
    {"OverlongSlash", "\xC0\xAF", ""},
    {"Surrogate", "\xED\xA0\x80", ""},
    {"ByteFF", "\xFF", ""},
    {"ShiftJisBytes", "\x83\x41", ""},
};

class FoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, GivesNfkcCasefold) {
  const FoldCase& c = GetParam();
  std::string folded;
  const utf8proc_ssize_t length = FoldNfkcCasefold(c.text, &folded);
  const bool valid = !c.folded.empty() || c.text.empty();
  if (valid) {
    ASSERT_GE(length, 0) << utf8proc_errmsg(length);
    EXPECT_EQ(folded, c.folded);
    // The library's own entry point agrees, where the text holds no NUL.
    utf8proc_uint8_t* own = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>(c.text.c_str()));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(own)), c.folded);
    std::free(own);
    // Folding is done once: the folded text folds to itself.
    std::string again;
    ASSERT_GE(FoldNfkcCasefold(folded, &again), 0);
    EXPECT_EQ(again, folded);
  } else {
    EXPECT_EQ(length, UTF8PROC_ERROR_INVALIDUTF8);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FoldTest, ::testing::ValuesIn(kFoldCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- PCRE2: UTF mode, invalid UTF matches nothing, every match bounded ----

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

Code CompileUtf(std::string_view pattern, int* error, PCRE2_SIZE* errorOffset) {
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                            PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, error, errorOffset, nullptr));
}

enum class Engine { kInterpreter, kJit };

struct Limits {
  uint32_t match = 100000;
  uint32_t depth = 10000;
  uint32_t heapKibibytes = 1024;
};

// The result of pcre2_match (a count, PCRE2_ERROR_NOMATCH or an error) and
// the whole match's start and end.
struct MatchResult {
  int rc = 0;
  PCRE2_SIZE start = 0;
  PCRE2_SIZE end = 0;
};

MatchResult Match(const pcre2_code* code, std::string_view subject, Engine engine, const Limits& limits) {
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(pcre2_match_context_create(nullptr));
  pcre2_set_match_limit(context.get(), limits.match);
  pcre2_set_depth_limit(context.get(), limits.depth);
  pcre2_set_heap_limit(context.get(), limits.heapKibibytes);
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(code, nullptr));
  MatchResult result;
  result.rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                          engine == Engine::kInterpreter ? PCRE2_NO_JIT : 0, data.get(), context.get());
  if (result.rc >= 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    result.start = ovector[0];
    result.end = ovector[1];
  }
  return result;
}

struct PatternCase {
  const char* name;
  std::string pattern;
  std::string subject;
  int rc;  // 1: a match from start to end; or PCRE2_ERROR_NOMATCH
  PCRE2_SIZE start;
  PCRE2_SIZE end;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

const PatternCase kPatternCases[] = {
    {"Literal", "spam", "xxspamxx", 1, 2, 6},
    {"DotIsOneCharacter", "あ.う", "あいう", 1, 0, 9},
    {"DotIsNoByte", "^..$", "あ", PCRE2_ERROR_NOMATCH, 0, 0},
    {"ClassOfKana", "[ぁ-ゖ]+", "漢字ひらがな漢字", 1, 6, 18},
    {"CodePointEscape", "\\x{30A2}", "イア", 1, 3, 6},
    {"CaseAsWritten", "abc", "ABC", PCRE2_ERROR_NOMATCH, 0, 0},
    {"CaseFreeWhenAsked", "(?i)abc", "xABC", 1, 1, 4},
    {"DigitIsAscii", "\\d+", "１２３", PCRE2_ERROR_NOMATCH, 0, 0},
    {"AsciiDigits", "\\d+", "x123", 1, 1, 4},
    {"SpaceIsAscii", "\\s", "\u3000", PCRE2_ERROR_NOMATCH, 0, 0},
    {"WordIsAscii", "\\w", "あ", PCRE2_ERROR_NOMATCH, 0, 0},
    {"AlternationAndRepeat", "(?:foo|bar){2}", "xbarfoo", 1, 1, 7},
    {"AnchorsOfTheSubject", "^abc$", "abc", 1, 0, 3},
    {"EmptySubject", "^$", "", 1, 0, 0},
    {"InvalidByteMatchesNothing", "a.b",
     "a\xFF"
     "b",
     PCRE2_ERROR_NOMATCH, 0, 0},
    {"MatchAfterInvalidByte", "b",
     "a\xFF"
     "b",
     1, 2, 3},
    {"MatchBeforeInvalidByte", "a+", "aa\x80", 1, 0, 2},
    {"CutOffSequenceAtEnd", "い", "い\xE3\x81", 1, 0, 3},
    {"ShiftJisBytesMatchNothing", "A", "\x83\x41", 1, 1, 2},
    {"InvalidByteIsNoCharacter", "^.", "\x83\x41", PCRE2_ERROR_NOMATCH, 0, 0},
    {"DotSkipsOverlong", ".",
     "\xC0\xAF"
     "z",
     1, 2, 3},
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, MatchesAlikeOnBothEngines) {
  const PatternCase& c = GetParam();
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const Code code = CompileUtf(c.pattern, &error, &errorOffset);
  ASSERT_NE(code, nullptr) << "error " << error << " at " << errorOffset;
  ASSERT_EQ(pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE), 0);
  for (const Engine engine : {Engine::kInterpreter, Engine::kJit}) {
    SCOPED_TRACE(engine == Engine::kJit ? "JIT" : "interpreter");
    const MatchResult result = Match(code.get(), c.subject, engine, Limits{});
    EXPECT_EQ(result.rc, c.rc);
    if (c.rc > 0) {
      EXPECT_EQ(result.start, c.start);
      EXPECT_EQ(result.end, c.end);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PatternTest, ::testing::ValuesIn(kPatternCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A pattern that does not compile gives the same code, place and reason.
struct CompileErrorCase {
  const char* name;
  std::string pattern;
  int error;
  PCRE2_SIZE offset;
  const char* message;
};

void PrintTo(const CompileErrorCase& c, std::ostream* os) { *os << c.name; }

const CompileErrorCase kCompileErrorCases[] = {
    {"UnclosedGroup", "a(b", 114, 3, "missing closing parenthesis"},
    {"UnclosedClass", "[ab", 106, 3, "missing terminating ] for character class"},
    {"NothingToRepeat", "*a", 109, 0, "quantifier does not follow a repeatable item"},
    {"InvalidUtfInPattern", "a\xFF", PCRE2_ERROR_UTF8_ERR21, 1, "UTF-8 error: illegal byte (0xfe or 0xff)"},
    {"CodePointTooLarge", "\\x{110000}", 134, 9, "character code point value in \\x{} or \\o{} is too large"},
};

class CompileErrorTest : public ::testing::TestWithParam<CompileErrorCase> {};

TEST_P(CompileErrorTest, GivesTheSameReason) {
  const CompileErrorCase& c = GetParam();
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const Code code = CompileUtf(c.pattern, &error, &errorOffset);
  ASSERT_EQ(code, nullptr);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(errorOffset, c.offset);
  PCRE2_UCHAR message[256] = {};
  ASSERT_GT(pcre2_get_error_message(error, message, sizeof message), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(message), c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, CompileErrorTest, ::testing::ValuesIn(kCompileErrorCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A hostile subject cannot keep a match going: each limit ends it with its
// own error, the same on both systems. The JIT keeps no frames of the
// interpreter's kind: its depth is bounded by its own stack (32 KiB when a
// match is given none), its time by the match limit.
struct LimitCase {
  const char* name;
  std::string pattern;
  std::string subject;
  Limits limits;
  int interpreterRc;
  int jitRc;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const std::string kManyA(40, 'a');

const LimitCase kLimitCases[] = {
    {"NestedRepeatHitsMatchLimit", "(a+)+$", kManyA + "b", Limits{}, PCRE2_ERROR_MATCHLIMIT, PCRE2_ERROR_MATCHLIMIT},
    {"AlternativesHitMatchLimit", "(a|aa)*b", kManyA + "cb", Limits{}, PCRE2_ERROR_MATCHLIMIT, PCRE2_ERROR_MATCHLIMIT},
    {"DeepGroupHitsDepthLimit", "(?:a|b)*?c", std::string(2000, 'a') + "c", Limits{10000000, 100, 1024},
     PCRE2_ERROR_DEPTHLIMIT, PCRE2_ERROR_JIT_STACKLIMIT},
    {"WideFramesHitHeapLimit", "(.)(.)(.)(.)(.)(.)(.)(.)(.)(.)(?:(a)|b)*c", std::string(20000, 'a') + "c",
     Limits{10000000, 10000000, 64}, PCRE2_ERROR_HEAPLIMIT, PCRE2_ERROR_JIT_STACKLIMIT},
    {"WithinTheLimitsNoMatch", "(a+)+$", "aaaaab", Limits{}, PCRE2_ERROR_NOMATCH, PCRE2_ERROR_NOMATCH},
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, EndsTheMatch) {
  const LimitCase& c = GetParam();
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const Code code = CompileUtf(c.pattern, &error, &errorOffset);
  ASSERT_NE(code, nullptr) << "error " << error << " at " << errorOffset;
  ASSERT_EQ(pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE), 0);
  EXPECT_EQ(Match(code.get(), c.subject, Engine::kInterpreter, c.limits).rc, c.interpreterRc);
  EXPECT_EQ(Match(code.get(), c.subject, Engine::kJit, c.limits).rc, c.jitRc);
}

INSTANTIATE_TEST_SUITE_P(Table, LimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kelvane
