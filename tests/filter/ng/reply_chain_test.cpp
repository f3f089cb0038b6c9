// chain's levels, record by record, as the pass hands them over.
#include "filter/ng/reply_chain.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "filter/ng/ng_options.h"

namespace kelvane {
namespace {

// A record: its header line (empty for the leading record), its pieces,
// whether it holds a keyword, and the verdict chain gives it.
struct Record {
  // Without the line end; an empty header means BeginRecord is not called for the record.
  std::string header;
  // Written in UTF-8; the CP932 run converts the full-width characters before handing a piece
  // over.
  std::vector<std::string> pieces;
  // Goes straight to Decide; no keyword is searched for in these tests, so the text of the pieces
  // need not hold one.
  bool keyword;
  char verdict;  // 'k' kept, 'w' by keyword, 'a' by anchor
};

// The name becomes part of a test name, so it must be unique and made only of characters
// GoogleTest accepts there.
struct ChainCase {
  const char* name;
  int32_t levels;
  std::vector<Record> records;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

constexpr int32_t kAll = kChainEveryLevel;

// The order of the records in a case matters, as an anchor counts only against records decided
// before it. A keyword record has level 0, and a record naming it has level 1. In RangeAndList,
// the range 1 to 3 reaches record 2, which is left out, so record 3 goes too; the list 1, 4 names
// only a kept record and the record itself, so record 4 stays.
const ChainCase kChainCases[] = {
    {"ReplyToAKeywordRecord", 1, {{"1 a", {}, true, 'w'}, {"2 b", {">>1\n"}, false, 'a'}, {"3 c", {}, false, 'k'}}},
    {"LevelTwoNeedsChainTwo",
     1,
     {{"1 a", {}, true, 'w'}, {"2 b", {">>1\n"}, false, 'a'}, {"3 c", {">>2\n"}, false, 'k'}}},
    {"LevelTwoWithChainTwo",
     2,
     {{"1 a", {}, true, 'w'}, {"2 b", {">>1\n"}, false, 'a'}, {"3 c", {">>2\n"}, false, 'a'}}},
    {"EveryLevel",
     kAll,
     {{"1 a", {}, true, 'w'},
      {"2 b", {">>1\n"}, false, 'a'},
      {"3 c", {">>2\n"}, false, 'a'},
      {"4 d", {">>3\n"}, false, 'a'},
      {"5 e", {"x\n"}, false, 'k'}}},
    {"LowestLevelAmongSeveral",
     2,
     {{"1 a", {}, true, 'w'},
      {"2 b", {">>1\n"}, false, 'a'},
      {"3 c", {">>2\n"}, false, 'a'},
      // Names 3 (level 2) and 1 (level 0): level 1.
      {"4 d", {">>3,1\n"}, false, 'a'},
      // Names 4 (level 1): level 2, still left out.
      {"5 e", {">>4\n"}, false, 'a'}}},
    {"KeywordCountsBeforeAnchor", 1, {{"1 a", {}, true, 'w'}, {"2 b", {">>1\n"}, true, 'w'}}},
    {"AnchorToALaterRecord", 1, {{"1 a", {">>2\n"}, false, 'k'}, {"2 b", {}, true, 'w'}, {"3 c", {}, false, 'k'}}},
    {"HeaderLineAnchorsDoNotCount", 1, {{"1 a", {}, true, 'w'}, {">>1 2009/10/18", {}, false, 'k'}}},
    {"NoNumberLeftOutNotNamed",
     1,
     {{"1 a", {}, true, 'w'}, {"x 2009/10/18", {">>1\n"}, false, 'a'}, {"3 c", {">>1\n"}, false, 'a'}}},
    {"LastCarrierOfTheNumber", 1, {{"5 a", {}, true, 'w'}, {"5 b", {}, false, 'k'}, {"6 c", {">>5\n"}, false, 'k'}}},
    {"LastCarrierLeftOut", 1, {{"5 a", {}, false, 'k'}, {"5 b", {}, true, 'w'}, {"6 c", {">>5\n"}, false, 'a'}}},
    {"RangeAndList",
     1,
     {{"1 a", {}, false, 'k'},
      {"2 b", {}, true, 'w'},
      {"3 c", {"＞＞１－３\n"}, false, 'a'},
      {"4 d", {"&gt;&gt;1，4\n"}, false, 'k'}}},
    {"AnchorInALaterPiece", 1, {{"1 a", {}, true, 'w'}, {"2 b", {"hello\n", "ok >>>1\n"}, false, 'a'}}},
    {"LeadingRecordCanBeLeftOut", 1, {{"", {"intro\n"}, true, 'w'}, {"1 a", {">>1\n"}, false, 'k'}}},
    {"LeadingZerosInTheHeader", 1, {{"007 a", {}, true, 'w'}, {"8 b", {">>7\n"}, false, 'a'}}},
};

class ReplyChainTest : public ::testing::TestWithParam<std::tuple<ChainCase, TextEncoding>> {};

TEST_P(ReplyChainTest, GivesTheVerdicts) {
  const auto& [c, encoding] = GetParam();
  // One chain serves the whole case, since each verdict depends on what earlier Decide calls left
  // in it.
  ReplyChain chain(encoding, c.levels);
  std::string verdicts;
  std::string expected;
  for (const Record& record : c.records) {
    if (!record.header.empty()) chain.BeginRecord(record.header);
    for (const std::string& piece : record.pieces) {
      std::string text = piece;
      if (encoding == TextEncoding::kCp932) {
        // The full-width forms of the table, in CP932.
        for (const auto& [u, s] : {std::pair<std::string, std::string>{"＞", "\x81\x84"},
                                   {"１", "\x82\x50"},
                                   {"３", "\x82\x52"},
                                   {"－", "\x81\x7C"},
                                   {"，", "\x81\x43"}}) {
          // Each round swaps a three-byte UTF-8 character for its two CP932 bytes, so the text
          // shrinks until none is left. Only the characters listed above are converted: a new case
          // with another non-ASCII character needs a pair here.
          for (std::size_t at; (at = text.find(u)) != std::string::npos;) text.replace(at, u.size(), s);
        }
      }
      // Pieces of keyword records are handed over too, so KeywordCountsBeforeAnchor shows that
      // Decide lets the keyword win over an anchor.
      chain.TakePiece(text);
    }
    const RecordVerdict verdict = chain.Decide(record.keyword);
    verdicts += verdict == RecordVerdict::kKept ? 'k' : verdict == RecordVerdict::kByKeyword ? 'w' : 'a';
    expected += record.verdict;
  }
  // Compared as whole strings, so a failure shows the verdict of every record, the position being
  // the record's place in the case.
  EXPECT_EQ(verdicts, expected);
}

INSTANTIATE_TEST_SUITE_P(Ng, ReplyChainTest,
                         ::testing::Combine(::testing::ValuesIn(kChainCases),
                                            ::testing::Values(TextEncoding::kCp932, TextEncoding::kUtf8)),
                         [](const auto& p) {
                           // The encoding is added because each case runs once in each, and names
                           // must differ, as in EveryLevel_Cp932 and EveryLevel_Utf8.
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == TextEncoding::kUtf8 ? "_Utf8" : "_Cp932");
                         });

// Every level of a chain of many records, with chain=N for each N: records
// 2 to N + 1 are left out, N + 2 and after are kept.
TEST(ReplyChainTest, EachLevelOfALongChain) {
  for (int32_t levels = 1; levels <= kChainLevelsMax; ++levels) {
    ReplyChain chain(TextEncoding::kUtf8, levels);
    chain.BeginRecord("1 a");
    ASSERT_EQ(chain.Decide(true), RecordVerdict::kByKeyword);
    for (int n = 2; n <= 15; ++n) {
      chain.BeginRecord(std::to_string(n) + " x");
      chain.TakePiece(">>" + std::to_string(n - 1) + "\n");
      // Record n has level n - 1. With levels 2, records 2 and 3 are left out and record 4 is
      // kept; record 5 then names a kept record and is kept as well. The bound of 15 reaches a
      // kept record only while levels is at most 13.
      const RecordVerdict expected = n <= levels + 1 ? RecordVerdict::kByAnchor : RecordVerdict::kKept;
      ASSERT_EQ(chain.Decide(false), expected) << "chain=" << levels << ", record " << n;
    }
  }
}

}  // namespace
}  // namespace kelvane
