// The option lines of the keyword file and the words of the command line.
#include "filter/ng/ng_options.h"

#include "filter/ng/option_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvane {
namespace {

// Feeds option lines to ReadOptionLine and checks its result, the options it sets and the word it
// refuses, then checks how two sets of options are merged. A line adds to the options it is given
// and does not reset them. OptionLines works over the pieces of a whole file: Take gets them in
// order, Finish follows the last, and then problem() and options() are read.
struct LineCase {
  const char* name;
  const char* piece;
  OptionLineResult result;
  bool fold, kana, regex;
  int32_t chain;
  const char* badWord;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

constexpr int32_t kAll = kChainEveryLevel;
constexpr auto kRead = OptionLineResult::kRead;
constexpr auto kNot = OptionLineResult::kNotOptionLine;
constexpr auto kBad = OptionLineResult::kUnknownWord;

// The name must be exact and in lower case, with no space before the colon. Spaces and tabs part
// words, so a comma or carriage return stays in the word that is refused. A chain number runs from
// 1 to 9, the widest on a line wins, and chain without a number is wider than those.
const LineCase kLineCases[] = {
    {"OneWord", "//kelvane:fold\n", kRead, true, false, false, 0, ""},
    {"SpaceAfterColon", "//kelvane: kana\n", kRead, false, true, false, 0, ""},
    {"EveryWord", "//kelvane: fold kana regex chain\n", kRead, true, true, true, kAll, ""},
    {"TabsAndSpaces", "//kelvane:\tfold \t regex  \n", kRead, true, false, true, 0, ""},
    {"ChainOfThree", "//kelvane: chain=3", kRead, false, false, false, 3, ""},
    {"ChainOfOneAndNine", "//kelvane: chain=1 chain=9\n", kRead, false, false, false, 9, ""},
    {"ChainAloneIsWidest", "//kelvane: chain chain=2\n", kRead, false, false, false, kAll, ""},
    {"NoWords", "//kelvane:\n", kRead, false, false, false, 0, ""},
    {"NoWordsNoLineEnd", "//kelvane:", kRead, false, false, false, 0, ""},
    {"CommentOfAnOptionLine", "// //kelvane: fold\n", kNot, false, false, false, 0, ""},
    {"SpaceBeforeColon", "//kelvane : fold\n", kNot, false, false, false, 0, ""},
    {"UpperCaseName", "//Kelvane: fold\n", kNot, false, false, false, 0, ""},
    {"ARow", "kelvane: fold\n", kNot, false, false, false, 0, ""},
    {"UnknownWord", "//kelvane: fold fast\n", kBad, true, false, false, 0, "fast"},
    {"UpperCaseWord", "//kelvane: Fold\n", kBad, false, false, false, 0, "Fold"},
    {"ChainOfZero", "//kelvane: chain=0\n", kBad, false, false, false, 0, "chain=0"},
    {"ChainOfTen", "//kelvane: chain=10\n", kBad, false, false, false, 0, "chain=10"},
    {"ChainWithoutNumber", "//kelvane: chain=\n", kBad, false, false, false, 0, "chain="},
    {"CommaBetweenWords", "//kelvane: fold,kana\n", kBad, false, false, false, 0, "fold,kana"},
    {"CarriageReturnInWord", "//kelvane: fold\r\n", kBad, false, false, false, 0, "fold\r"},
};

class OptionLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(OptionLineTest, ReadsTheLine) {
  const LineCase& c = GetParam();
  NgOptions options;
  std::string badWord;
  EXPECT_EQ(ReadOptionLine(c.piece, options, badWord), c.result);
  EXPECT_EQ(badWord, c.badWord);
  // Words before the bad one may already have set options, so nothing is checked about them.
  if (c.result == kBad) return;
  EXPECT_EQ(options.fold, c.fold);
  EXPECT_EQ(options.kana, c.kana);
  EXPECT_EQ(options.regex, c.regex);
  EXPECT_EQ(options.chain, c.chain);
}

INSTANTIATE_TEST_SUITE_P(Ng, OptionLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OptionLineTest, SeveralLinesAddUp) {
  NgOptions options;
  std::string badWord;
  ASSERT_EQ(ReadOptionLine("//kelvane: fold chain=2\n", options, badWord), kRead);
  // The same options go through both calls, so chain=1 must not narrow the 2 already there.
  ASSERT_EQ(ReadOptionLine("//kelvane: regex chain=1\n", options, badWord), kRead);
  EXPECT_TRUE(options.fold);
  EXPECT_TRUE(options.regex);
  EXPECT_FALSE(options.kana);
  EXPECT_EQ(options.chain, 2);
}

TEST(NgOptionsTest, MergeKeepsEveryOptionAndTheWiderChain) {
  // Both orders are tried because the wider chain must win from either side; 0 is no chain.
  const struct {
    int32_t a, b, merged;
  } kChains[] = {{0, 0, 0}, {0, 3, 3}, {5, 2, 5}, {kAll, 9, kAll}, {1, kAll, kAll}};
  for (const auto& c : kChains) {
    NgOptions into;
    into.chain = c.a;
    into.fold = true;
    NgOptions other;
    other.chain = c.b;
    other.kana = true;
    MergeNgOptions(into, other);
    EXPECT_EQ(into.chain, c.merged) << c.a << " with " << c.b;
    // The fold comes only from into, kana only from other and regex from neither, so a merge that
    // drops or invents an option fails.
    EXPECT_TRUE(into.fold && into.kana && !into.regex);
  }
}

TEST(NgOptionsTest, AnyAndOnCharacters) {
  NgOptions none;
  EXPECT_FALSE(none.Any());
  NgOptions chain;
  chain.chain = 1;
  EXPECT_TRUE(chain.Any());
  EXPECT_FALSE(chain.OnCharacters());
  NgOptions regex;
  regex.regex = true;
  EXPECT_TRUE(regex.OnCharacters());
}

// The option lines of a file as its pieces go by: a line must fit in one
// piece of 99 bytes, its line feed alone after it or the file's end.
TEST(OptionLinesTest, TakesLinesThatFitInOnePiece) {
  // The text takes 15 bytes and spaces, which add no word, fill the rest: 84 make 99 bytes and 82
  // make 97. A three-byte character would bring 97 to 100, so the piece ends before it.
  const std::string full = "//kelvane: fold" + std::string(99 - 15, ' ');
  const std::string cut = "//kelvane: fold" + std::string(97 - 15, ' ');  // a character after it would not fit
  // A piece without a line feed is settled only by what follows: a lone line feed or the file's
  // end completes the line, while more text, as in Longer, makes it too long. In UnknownWordFirst
  // the problem stays though a good option line follows.
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    KeywordProblem::Kind problem;
    bool fold;
  } kCases[] = {
      {"Line", {"//kelvane: fold\n", "row\n"}, KeywordProblem::Kind::kNone, true},
      {"LastLineWithoutLineFeed", {"row\n", "//kelvane: fold"}, KeywordProblem::Kind::kNone, true},
      {"NinetyNineBytes", {full, "\n"}, KeywordProblem::Kind::kNone, true},
      {"NinetyNineBytesAtTheEnd", {full}, KeywordProblem::Kind::kNone, true},
      {"Longer", {full, "kana\n"}, KeywordProblem::Kind::kOptionLineTooLong, false},
      {"CutBeforeACharacter", {cut, "\xE6\x97\xA5\n"}, KeywordProblem::Kind::kOptionLineTooLong, false},
      {"UnknownWordFirst",
       {"//kelvane: bogus\n", "//kelvane: fold\n"},
       KeywordProblem::Kind::kUnknownOptionWord,
       false},
      {"CommentsAndRows", {"// //kelvane: bogus\n", "x //kelvane: bogus\n"}, KeywordProblem::Kind::kNone, false},
  };
  for (const auto& c : kCases) {
    OptionLines lines(TextEncoding::kUtf8);
    for (const std::string& piece : c.pieces) lines.Take(piece);
    // A last line without a line feed has no next piece to complete it, so the file's end has to
    // be told.
    lines.Finish();
    EXPECT_EQ(lines.problem().kind, c.problem) << c.name;
    if (c.problem == KeywordProblem::Kind::kNone) {
      EXPECT_EQ(lines.options().fold, c.fold) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvane
