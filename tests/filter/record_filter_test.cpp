#include "filter/record_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "filter/match/keyword_matcher.h"
#include "plain_decisions.h"
#include "platform/stdio_file.h"
#include "random_bytes.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::FaultFileSystem;
using kelvane::testing::Random;
using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WithCrLf;
using kelvane::testing::WriteFile;

// n lines "<prefix><i>\n", none of them a header line.
std::string Lines(int n, const std::string& prefix = "line") {
  std::string out;
  for (int i = 0; i < n; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

// ---------------------------------------------------------------------------
// Header test

struct HeaderCase {
  const char* name;
  std::string piece;
  bool header;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

const HeaderCase kHeaderCases[] = {
    {"Date", "2009/10/18 ID:abc\n", true},
    {"DateInsideLine", "posted 2009/10/18(Sun)\n", true},
    {"AnyPairThreeApart", "a/bc/d\n", true},
    {"SlashesTwoApart", "a/b/c\n", false},
    {"SlashesFourApart", "a/bcd/e\n", false},
    {"AdjacentSlashes", "http://x\n", false},
    {"SingleSlash", "and/or\n", false},
    {"SecondSlashIsLastByte", "xx/ab/", true},
    {"SlashPairIsWholePiece", "/ab/", true},
    {"SecondSlashWouldBePastEnd", "xx/ab", false},
    {"Empty", "", false},
    {"LineFeedAlone", "\n", false},
    {"FullWidthSlashBytesAreNotSlashes", "\x81\x5e\x81\x5e\x81\x5e\n", false},
    {"SlashesAsTrailBytesThreeApart", "\x81/ab/\n", true},
};

class HeaderLineTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLineTest, FindsSlashPairThreeApart) {
  const HeaderCase& c = GetParam();
  // Exactly sized, with no terminator, so a look past the length is caught.
  auto piece = std::make_unique<char[]>(c.piece.size());
  std::memcpy(piece.get(), c.piece.data(), c.piece.size());
  EXPECT_EQ(IsHeaderLine(piece.get(), c.piece.size()), c.header);
  EXPECT_EQ(testing::PlainIsHeaderLine(c.piece.c_str()), c.header) << "the case itself is wrong";
}

INSTANTIATE_TEST_SUITE_P(Pieces, HeaderLineTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HeaderLine, SeesOnlyTheLengthItIsGiven) {
  // The length the read gives stops at a NUL: a pair after it is no header.
  const char piece[] = "ab\0/cd/\n";
  EXPECT_FALSE(IsHeaderLine(piece, 2));
  const char before[] = "a/bc/\0d\n";
  EXPECT_TRUE(IsHeaderLine(before, 5));
  EXPECT_FALSE(IsHeaderLine(before, 4));
}

// Random pieces over few bytes, slashes among them: the length form agrees
// with the plain test of the terminated piece.
constexpr char kHeaderBytes[] = {'a', '/', ' ', '\x81', '\x5e', '\r', '\n', '0'};

TEST(HeaderLine, LengthFormAgreesWithTerminatedForm) {
  int32_t headers = 0;
  for (uint64_t seed = 1; seed <= 4000; ++seed) {
    Random random(seed);
    std::string piece;
    for (uint32_t n = random.Below(80); piece.size() < n;) piece += kHeaderBytes[random.Below(sizeof kHeaderBytes)];
    const bool expected = testing::PlainIsHeaderLine(piece.c_str());
    EXPECT_EQ(IsHeaderLine(piece.c_str(), piece.size()), expected) << "seed " << seed;
    headers += expected ? 1 : 0;
  }
  EXPECT_GT(headers, 400);
  EXPECT_LT(headers, 3600);
}

// One pair of slashes, or two slashes four bytes apart, at every place of
// pieces of every length up to a few blocks of the wide compare: a pair is
// found wherever it lies, the first and the last k included, and the bytes
// after the piece are never looked at.
TEST(HeaderLine, FindsAPairAtEveryOffset) {
  for (std::size_t length = 0; length <= 70; ++length) {
    for (std::size_t k = 0; k < length; ++k) {
      for (const std::size_t gap : {std::size_t{3}, std::size_t{4}}) {
        // A slash at k and one gap bytes on, the second perhaps just past
        // the end, where the buffer holds another slash.
        std::string buffer(length + 8, 'x');
        buffer[k] = '/';
        if (k + gap < buffer.size()) buffer[k + gap] = '/';
        buffer[length] = '/';
        const bool expected = gap == 3 && k + 3 < length;
        EXPECT_EQ(IsHeaderLine(buffer.data(), length), expected)
            << "length " << length << ", k " << k << ", gap " << gap;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Deciding a record: every keyword row against every row of the record

struct MatchCase {
  std::string name;
  std::vector<std::string> rows;  // the record's rows, pieces as read
  int32_t rowsInRecord;           // the rows after these are the closing header
  std::vector<std::string> keywords;
  bool holds;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

std::vector<MatchCase> MatchCases() {
  const std::string h = "1 2009/10/18 ID:a\n";
  std::vector<MatchCase> cases = {
      {"NoRows", {h}, 0, {"ID"}, false},
      {"EmptyTable", {h, "KEY\n"}, 2, {}, false},
      {"EmptyRowsOnly", {h, "KEY\n"}, 2, {"", "", ""}, false},
      {"EmptyRowBeforeMatchingRow", {h, "KEY\n"}, 2, {"", "KEY"}, true},
      {"InHeaderRow", {h, "x\n"}, 2, {"ID:a"}, true},
      {"InLastRow", {h, "x\n", "y KEY\n"}, 3, {"KEY"}, true},
      {"OnlyInClosingHeader", {h, "x\n", "2 2009/10/19 KEY\n"}, 2, {"KEY"}, false},
      {"LastKeywordMatches", {h, "bc\n"}, 2, {"zz", "yy", "bc"}, true},
      {"NoKeywordOccurs", {h, "abc\n"}, 2, {"abd", "ca", "C"}, false},
      {"AcrossTwoRows", {"ab", "cd\n"}, 2, {"bc"}, false},
      {"KeywordLongerThanRow", {"abc\n"}, 1, {"abc\nabc"}, false},
      {"WholeRowWithLineFeed", {"abc\n"}, 1, {"abc\n"}, true},
      {"PrefixOfLongerKeyword", {"abce\n"}, 1, {"abcd", "bc"}, true},
      {"LongerKeywordOnly", {"abce\n"}, 1, {"abcd", "bce!"}, false},
      {"RepeatedPrefix", {"aaab\n"}, 1, {"aab"}, true},
      {"CaseMatters", {"key\n"}, 1, {"KEY"}, false},
      {"HighBytes", {"\x83\x41\x93\xfa\n"}, 1, {"\x41\x93"}, true},
      {"ByteFF", {"a\xff\n"}, 1, {"\xff"}, true},
      {"HighByteNotLowByte", {"a\x7f\n"}, 1, {"\xff"}, false},
      {"AfterNulIgnored", {std::string("ab\0KEY\n", 7)}, 1, {"KEY"}, false},
      {"BeforeNulFound", {std::string("KEY\0ab\n", 7)}, 1, {"KEY"}, true},
  };
  {
    std::vector<std::string> keywords;
    for (int i = 0; i < 99; ++i) keywords.push_back("#" + std::to_string(i) + "#");
    keywords.push_back("KEY");
    cases.push_back({"HundredthKeywordRow", {h, "KEY\n"}, 2, keywords, true});
    keywords.back() = "nope";
    cases.push_back({"HundredRowsNoneOccurs", {h, "KEY\n"}, 2, keywords, false});
  }
  {
    std::vector<std::string> rows = {h};
    for (int i = 0; i < 97; ++i) rows.push_back("line" + std::to_string(i) + "\n");
    rows.push_back("KEY\n");
    cases.push_back({"NinetyNinthRow", rows, 99, {"KEY"}, true});
    rows.back() = "nope\n";
    cases.push_back({"NinetyNineRowsNoneHolds", rows, 99, {"KEY"}, false});
  }
  {
    std::string row(999, 'x');
    row.replace(997, 2, "KY");
    cases.push_back({"AtEndOf999ByteRow", {row}, 1, {"KY"}, true});
    cases.push_back({"PastEndOf999ByteRow", {row}, 1, {"KYZ"}, false});
    const std::string keyword99(99, 'x');
    cases.push_back({"Keyword99Bytes", {row}, 1, {keyword99}, true});
  }
  return cases;
}

class RecordHoldsKeywordTest : public ::testing::TestWithParam<MatchCase> {};

// The pass asks the matcher about each row as it arrives; the record holds a
// keyword when some row before its closing header line does. The every-pair
// reference of the differential tests must give the same answer.
TEST_P(RecordHoldsKeywordTest, MatcherAndEveryPairAgreeWithTheCase) {
  const MatchCase& c = GetParam();
  auto record = std::make_unique<PendingRecord>();
  std::memset(record->rows, 'Z', sizeof record->rows);
  record->count = static_cast<int32_t>(c.rows.size());
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    std::memcpy(record->rows[i], c.rows[i].data(), c.rows[i].size());
    record->rows[i][c.rows[i].size()] = '\0';
    record->lengths[i] = c.rows[i].size();
  }
  auto table = std::make_unique<KeywordTable>();
  std::memset(table->rows, 'Z', sizeof table->rows);
  table->count = 0;
  for (const std::string& k : c.keywords) std::strcpy(table->rows[table->count++], k.c_str());
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, DetectedSimdLevel());
  bool holds = false;
  for (int32_t row = 0; row < c.rowsInRecord; ++row) {
    holds = holds || PieceHoldsKeyword(*matcher, record->rows[row], std::strlen(record->rows[row]));
  }
  EXPECT_EQ(holds, c.holds);
  EXPECT_EQ(testing::RecordHoldsKeyword(*record, c.rowsInRecord, *table), c.holds) << "the reference is wrong";
}

INSTANTIATE_TEST_SUITE_P(Records, RecordHoldsKeywordTest, ::testing::ValuesIn(MatchCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---------------------------------------------------------------------------
// The pass, through real files

struct PassCase {
  std::string name;
  std::string input;
  std::vector<std::string> keywords;
  std::string output;  // as read in text mode; the file holds it with CR LF
  bool stopped;
  // The piece the input gives next after the pass: set for a stop, whose
  // rest must stay unread.
  std::optional<std::string> nextPiece;
};

void PrintTo(const PassCase* c, std::ostream* os) { *os << c->name; }

std::vector<PassCase> PassCases() {
  std::vector<PassCase> cases;
  const std::string h1 = "1 2009/10/18 ID:a\n";
  const std::string h2 = "2 2009/10/19 ID:b\n";
  const std::string h3 = "3 2009/10/20 ID:c\n";

  cases.push_back({"EmptyInput", "", {"KEY"}, "", false, std::nullopt});
  cases.push_back(
      {"NoKeywordsEverythingKept", h1 + "a\n" + h2 + "b\n", {"zzz"}, h1 + "a\n" + h2 + "b\n", false, std::nullopt});

  // Without a header line the whole input is the last record.
  const std::string plain100 = "KEY\n" + Lines(99);
  cases.push_back({"NoHeader100PiecesCopiedWhole", plain100, {"KEY"}, plain100, false, std::nullopt});
  const std::string plain150 = "KEY\n" + Lines(149);
  cases.push_back(
      {"NoHeaderOver100PiecesStopsAt101", plain150, {"KEY"}, "KEY\n" + Lines(100), true, std::string("line100\n")});

  cases.push_back({"FirstPieceIsHeader", h1 + "KEY\n" + h2 + "b\n", {"KEY"}, h2 + "b\n", false, std::nullopt});
  cases.push_back({"KeywordInLeadingRecord", "lead\nKEY\n" + h1 + "a\n", {"KEY"}, h1 + "a\n", false, std::nullopt});
  cases.push_back(
      {"LeadingRecordWithoutKeywordKept", "lead\n" + h1 + "a\n", {"KEY"}, "lead\n" + h1 + "a\n", false, std::nullopt});
  cases.push_back(
      {"KeywordInLastRecordKept", h1 + "a\n" + h2 + "KEY\n", {"KEY"}, h1 + "a\n" + h2 + "KEY\n", false, std::nullopt});
  cases.push_back({"KeywordInClosedRecordDropped",
                   h1 + "KEY\n" + h2 + "b\n" + h3 + "c\n",
                   {"KEY"},
                   h2 + "b\n" + h3 + "c\n",
                   false,
                   std::nullopt});
  // The header line belongs to the record it begins, not the one it closes.
  const std::string h2Key = "2 2009/10/19 KEY\n";
  cases.push_back({"KeywordInHeaderLineDropsTheRecordItBegins",
                   h1 + "a\n" + h2Key + "b\n" + h3 + "c\n",
                   {"KEY"},
                   h1 + "a\n" + h3 + "c\n",
                   false,
                   std::nullopt});
  cases.push_back({"KeywordInLastHeaderLineKept",
                   h1 + "a\n" + h2Key + "b\n",
                   {"KEY"},
                   h1 + "a\n" + h2Key + "b\n",
                   false,
                   std::nullopt});
  cases.push_back({"AnyKeywordRowMatches",
                   h1 + "xx\n" + h2 + "yy\n" + h3 + "c\n",
                   {"nope", "yy", "xx"},
                   h3 + "c\n",
                   false,
                   std::nullopt});
  cases.push_back({"HeaderOnlyRecordDecidedToo", h1 + h2Key + h3, {"KEY"}, h1 + h3, false, std::nullopt});
  cases.push_back({"SlashPairWithoutDateIsHeader", "KEY\na/bc/d\nx\n", {"KEY"}, "a/bc/d\nx\n", false, std::nullopt});

  // Record sizes around the limit: a header and 98 pieces is a record of 99
  // that the next header closes; a header and 99 pieces make 100 pending,
  // and the next piece, a header or not, stops the pass.
  cases.push_back(
      {"Record99PiecesDecided", h1 + "KEY\n" + Lines(97) + h2 + "b\n", {"KEY"}, h2 + "b\n", false, std::nullopt});
  const std::string record100 = h1 + "KEY\n" + Lines(98);
  cases.push_back({"Record100PiecesThenHeaderStops",
                   record100 + h2 + "b\n" + h3,
                   {"KEY"},
                   record100 + h2,
                   true,
                   std::string("b\n")});
  cases.push_back({"Record100PiecesThenLineStops", record100 + "more\n" + h2, {"KEY"}, record100 + "more\n", true, h2});
  cases.push_back({"Record100PiecesAtEndWrittenUntested", record100, {"KEY"}, record100, false, std::nullopt});
  cases.push_back(
      {"RecordsBeforeStopStayDecided", h3 + "KEY\n" + record100 + h2, {"KEY"}, record100 + h2, true, std::nullopt});

  cases.push_back(
      {"EmptyTableKeepsAll", "KEY\n" + h1 + "KEY\n" + h2, {}, "KEY\n" + h1 + "KEY\n" + h2, false, std::nullopt});
  cases.push_back({"EmptyRowsOnlyKeepAll",
                   "KEY\n" + h1 + "KEY\n" + h2,
                   {"", "", ""},
                   "KEY\n" + h1 + "KEY\n" + h2,
                   false,
                   std::nullopt});

  // A 1500-byte line is two pieces: bytes 0 to 998, then 999 on with its LF.
  for (const int at : {997, 998, 999}) {
    std::string line(1500, 'x');
    line.replace(at, 2, "KW");
    const std::string input = h1 + line + "\n" + h2 + "b\n";
    const bool found = at != 998;
    cases.push_back({"KeywordAtByte" + std::to_string(at) + "Of1500ByteLine",
                     input,
                     {"KW"},
                     found ? h2 + "b\n" : input,
                     false,
                     std::nullopt});
  }
  {
    // Slashes at 997 and 1000: the pair is split across the two pieces.
    std::string line(1500, 'x');
    line[997] = '/';
    line[1000] = '/';
    const std::string input = "KEY\n" + line + "\n" + h1 + "a\n";
    cases.push_back({"SlashPairAcrossPiecesIsNoHeader", input, {"KEY"}, h1 + "a\n", false, std::nullopt});
    std::string inFirst(1500, 'x');
    inFirst[995] = '/';
    inFirst[998] = '/';
    cases.push_back({"SlashPairEndingAtLastByteOfFirstPiece",
                     "KEY\n" + inFirst + "\n" + h1,
                     {"KEY"},
                     inFirst + "\n" + h1,
                     false,
                     std::nullopt});
  }
  {
    // A line of exactly 999 bytes gives two pieces, the second its LF alone.
    const std::string line999(999, 'y');
    const std::string fits = Lines(98) + line999 + "\n";
    cases.push_back({"Line999BytesTwoPiecesWithin100", fits, {"zzz"}, fits, false, std::nullopt});
    const std::string over = Lines(99) + line999 + "\n";
    cases.push_back(
        {"Line999BytesLineFeedPieceCountsTowardLimit", over + "after\n", {"zzz"}, over, true, std::string("after\n")});
  }

  cases.push_back(
      {"LastLineWithoutLineFeed", h1 + "a\n" + h2 + "last", {"KEY"}, h1 + "a\n" + h2 + "last", false, std::nullopt});
  cases.push_back({"CtrlZEndsInput",
                   h1 + "a\n" + h2 +
                       "KEY\nb\x1a"
                       "c\n" +
                       h3 + "d\n",
                   {"KEY"},
                   h1 + "a\n" + h2 + "KEY\nb",
                   false,
                   std::nullopt});
  cases.push_back({"CrLfInputReadAsLf",
                   "1 2009/10/18\r\nKEY\r\n2 2009/10/19\r\nb\r\n",
                   {"KEY"},
                   "2 2009/10/19\nb\n",
                   false,
                   std::nullopt});
  cases.push_back({"LoneCrPassesThrough", h1 + "a\rb\n" + h2, {"KEY"}, h1 + "a\rb\n" + h2, false, std::nullopt});
  cases.push_back(
      {"ShiftJisKatakanaMatchesLetter", h1 + "\x83\x41\n" + h2 + "b\n", {"A"}, h2 + "b\n", false, std::nullopt});

  // Bytes after a NUL take part in neither test but are written whole.
  const std::string nulKeyword("b\0KEY\n", 6);
  cases.push_back({"KeywordAfterNulNotFound",
                   h1 + nulKeyword + h2 + "c\n",
                   {"KEY"},
                   h1 + nulKeyword + h2 + "c\n",
                   false,
                   std::nullopt});
  const std::string nulHeader("z\0 2009/10/18\n", 14);
  cases.push_back(
      {"DateAfterNulNoHeader", "1 KEY\n" + nulHeader + h2 + "c\n", {"KEY"}, h2 + "c\n", false, std::nullopt});
  cases.push_back({"NulPieceWrittenWhole", h1 + nulHeader + h2, {"KEY"}, h1 + nulHeader + h2, false, std::nullopt});

  // A row may end in a CR or a LF; the piece a CR LF line gives has a LF
  // where the file has its CR LF, and no CR.
  cases.push_back({"KeywordWithLineFeedOnlyAtLineEnd",
                   h1 + "KEY a\n" + h2 + "b KEY\n" + h3,
                   {"KEY\n"},
                   h1 + "KEY a\n" + h3,
                   false,
                   std::nullopt});
  cases.push_back({"KeywordEndingInCrNotInCrLfLine",
                   "1 2009/10/18\r\nxa\r\n2 2009/10/19\r\nxa\r\r\n3 2009/10/20\r\n",
                   {"a\r"},
                   "1 2009/10/18\nxa\n3 2009/10/20\n",
                   false,
                   std::nullopt});
  // A row of a CR alone is in a line's content only as a lone CR, though
  // every CR LF line of the file holds one.
  cases.push_back({"KeywordCrAloneOnlyInLoneCr",
                   "1 2009/10/18\r\nxa\r\n2 2009/10/19\r\nx\ra\r\n3 2009/10/20\r\n",
                   {"zz", "\r"},
                   "1 2009/10/18\nxa\n3 2009/10/20\n",
                   false,
                   std::nullopt});

  // Lines whose content fills a piece or nearly: a keyword or a slash pair
  // in their last bytes is seen (in a 999-byte line, by the first piece;
  // with CR LF line ends, the pair's second slash is the byte before the
  // CR).
  for (const std::size_t length : {997, 998, 999}) {
    const std::string name = std::to_string(length) + "ByteLine";
    const std::string keywordLine = std::string(length - 2, 'x') + "KW\n";
    cases.push_back(
        {"KeywordInLastBytesOf" + name, h1 + keywordLine + h2 + "b\n", {"KW"}, h2 + "b\n", false, std::nullopt});
    const std::string headerLine = std::string(length - 5, 'x') + "/bc/\n";
    const std::string dateFirst = "2009/10/18" + std::string(length - 10, 'x') + "\n";
    cases.push_back({"SlashPairInFirstBytesOf" + name,
                     "KEY\n" + dateFirst + "c\n",
                     {"KEY"},
                     dateFirst + "c\n",
                     false,
                     std::nullopt});
    cases.push_back({"SlashPairInLastBytesOf" + name,
                     "KEY\n" + headerLine + "c\n",
                     {"KEY"},
                     headerLine + "c\n",
                     false,
                     std::nullopt});
  }

  // Slashes where the pass's sweep of the read block takes its second step
  // of 64 bytes, whether it starts at the file's first byte or after the
  // first line: "at" is where the second slash lies in the file once every
  // line ends CR LF.
  for (std::size_t at = 60; at <= 76; ++at) {
    const std::string name = "At" + std::to_string(at);
    // With CR LF line ends "x/" CR LF "/y" holds two slashes three bytes
    // apart, one in each line: neither line is a header line.
    const std::string before = "KEY\n" + std::string(at - 8, 'p') + "/\n";
    cases.push_back({"SlashesAcrossLineEndNoHeader" + name,
                     before + "/y\n" + h1 + "a\n",
                     {"KEY"},
                     h1 + "a\n",
                     false,
                     std::nullopt});
    // A pair within one line, its second slash at "at", the line's last
    // byte before its CR LF.
    const std::string pairLine = std::string(at - 9, 'p') + "a/bc/\n";
    cases.push_back({"SlashPairEndingAt" + name.substr(2),
                     "KEY\n" + pairLine + "z\n",
                     {"KEY"},
                     pairLine + "z\n",
                     false,
                     std::nullopt});
    // A pair at a line's first byte, that line beginning at "at" - 3.
    const std::string firstLine = std::string(at - 10, 'p') + "\n";
    cases.push_back({"SlashPairAtLineStart" + name,
                     "KEY\n" + firstLine + "/bc/d\n" + "z\n",
                     {"KEY"},
                     "/bc/d\nz\n",
                     false,
                     std::nullopt});
  }

  // Many short records, empty lines among them, over more than one read
  // block: every third record holds the keyword.
  {
    std::string input;
    std::string output;
    const int records = 24000;
    for (int r = 0; r < records; ++r) {
      std::string record = std::to_string(r) + " 2009/10/18\n\nab\n";
      if (r % 3 == 1) record += "xKEY\n";
      record += "\nc\n";
      input += record;
      if (r % 3 != 1 || r == records - 1) output += record;
    }
    cases.push_back({"ManyShortRecordsOverReadBlocks", input, {"KEY"}, output, false, std::nullopt});
  }
  // Records of lines that end LF alone, then of CR LF lines, then LF again,
  // and records that mix both: every fourth record holds the keyword.
  {
    std::string input;
    std::string output;
    const int records = 900;
    for (int r = 0; r < records; ++r) {
      const bool crLf = r >= 300 && r < 600;
      const std::string header = std::to_string(r) + " 2009/10/18 ID:x\n";
      std::string body = "body\n";
      if (r % 4 == 1) body += "a KEY\n";
      body += "end\n";
      if (r % 4 != 1 || r == records - 1) output += header + body;
      if (r % 5 == 0) {
        input += crLf ? header + WithCrLf(body) : WithCrLf(header) + body;
      } else {
        input += crLf ? WithCrLf(header + body) : header + body;
      }
    }
    cases.push_back({"LineFeedLinesAndCrLfLines", input, {"KEY"}, output, false, std::nullopt});
  }
  return cases;
}

// The cases whose input has no CR, with every line ending CR LF instead:
// text mode reads the same pieces from them, so the pass must write the same
// records, though it now looks at most lines where the input holds them.
std::vector<PassCase> CrLfPassCases() {
  std::vector<PassCase> cases;
  for (PassCase& c : PassCases()) {
    if (c.input.find('\r') != std::string::npos || c.input.find('\n') == std::string::npos) continue;
    c.name += "InCrLf";
    c.input = WithCrLf(c.input);
    cases.push_back(std::move(c));
  }
  return cases;
}

class FilterRecordsTest : public ::testing::TestWithParam<const PassCase*> {};

// Each case is read through the real read block, and in blocks of a few
// bytes, fewer than the sweep's step and a few steps, so that lines and
// records are cut by a block's end at every place.
TEST_P(FilterRecordsTest, WritesKeptRecords) {
  const PassCase& c = *GetParam();
  TempDir dir;
  const std::string inPath = dir / "in.txt";
  const std::string outPath = dir / "out.txt";
  WriteFile(inPath, c.input);

  auto table = std::make_unique<KeywordTable>();
  table->count = 0;
  for (const std::string& k : c.keywords) std::strcpy(table->rows[table->count++], k.c_str());
  auto record = std::make_unique<PendingRecord>();

  for (const std::size_t readChunk : {std::size_t{0}, std::size_t{61}, std::size_t{200}}) {
    // The many-block cases take long in small blocks and have their
    // small-block cousins among the others.
    if (readChunk != 0 && c.input.size() > 100000) continue;
    SCOPED_TRACE(readChunk == 0 ? std::string("real read block") : "reads of " + std::to_string(readChunk));
    FaultFileSystem rig;
    rig.SetReadChunk(readChunk);
    CStdioFile input(readChunk == 0 ? DefaultFileSystem() : rig);
    CStdioFile output;
    ASSERT_TRUE(input.Open(inPath.c_str(), CStdioFile::modeRead));
    ASSERT_TRUE(output.Open(outPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
    EXPECT_EQ(FilterRecords(input, output, *table, *record, DetectedSimdLevel()), c.stopped);
    output.Close();
    const std::string written = ReadFile(outPath);
    const std::string expected = WithCrLf(c.output);
    if (expected.size() < 4096) {
      EXPECT_EQ(written, expected);
    } else {
      // A large output is told by where it first differs, not printed.
      const auto differ = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
      EXPECT_TRUE(written == expected) << "the output differs from byte " << (differ.first - written.begin());
    }

    char piece[kInputPieceLimit];
    if (c.nextPiece) {
      ASSERT_NE(input.ReadString(piece, kInputPieceLimit), nullptr) << "the pass read past its stop";
      EXPECT_EQ(std::string(piece), *c.nextPiece);
    } else {
      EXPECT_EQ(input.ReadString(piece, kInputPieceLimit), nullptr) << "the pass ended before the input";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, FilterRecordsTest, ::testing::ValuesIn(kelvane::testing::RowsOnce<PassCases>()),
                         kelvane::testing::CaseName());
INSTANTIATE_TEST_SUITE_P(CrLfEdgeCases, FilterRecordsTest,
                         ::testing::ValuesIn(kelvane::testing::RowsOnce<CrLfPassCases>()),
                         kelvane::testing::CaseName());

TEST(FilterRecords, SecondPassStartsAfresh) {
  // The same storage serves a second pass; nothing of the first is left.
  TempDir dir;
  WriteFile(dir / "a.txt", Lines(100));
  WriteFile(dir / "b.txt", "KEY\n1 2009/10/18\nb\n");
  auto table = std::make_unique<KeywordTable>();
  std::strcpy(table->rows[0], "KEY");
  table->count = 1;
  auto record = std::make_unique<PendingRecord>();
  {
    CStdioFile input;
    CStdioFile output;
    ASSERT_TRUE(input.Open((dir / "a.txt").c_str(), CStdioFile::modeRead));
    ASSERT_TRUE(output.Open((dir / "a-out.txt").c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
    EXPECT_FALSE(FilterRecords(input, output, *table, *record, DetectedSimdLevel()));
  }
  CStdioFile input;
  CStdioFile output;
  ASSERT_TRUE(input.Open((dir / "b.txt").c_str(), CStdioFile::modeRead));
  ASSERT_TRUE(output.Open((dir / "b-out.txt").c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
  EXPECT_FALSE(FilterRecords(input, output, *table, *record, DetectedSimdLevel()));
  output.Close();
  EXPECT_EQ(ReadFile(dir / "b-out.txt"), "1 2009/10/18\r\nb\r\n");
}

}  // namespace
}  // namespace kelvane
