// The plain substring search that says what "a keyword occurs" means.
#include "filter/find_keyword.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace kelvane {
namespace {

// The text in a heap block of exactly its size, so that a read past the
// terminator is caught by the address sanitizer.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

struct FindCase {
  const char* name;
  std::string text;
  std::string pattern;
  int32_t offset;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

const FindCase kFindCases[] = {
    {"CaInAbcabc", "abcabc", "ca", 2},
    {"AbcInAbcabc", "abcabc", "abc", 0},
    {"PatternLongerThanText", "abcabc", "abcabcd", -1},
    {"EmptyPattern", "abcabc", "", -1},
    {"EmptyText", "", "a", -1},
    {"EmptyTextAndPattern", "", "", -1},
    {"WholeText", "abcabc", "abcabc", 0},
    {"AtTheEnd", "abcabc", "bc", 1},
    {"LastByte", "abcabd", "d", 5},
    {"MatchRunsIntoTerminator", "abcab", "abc", 0},
    {"PartialMatchAtEnd", "xxab", "abc", -1},
    {"CaseMatters", "abcabc", "ABC", -1},
    {"KatakanaASecondByteIsLetterA", "\x83\x41", "A", 1},
    {"KatakanaAmongText", "x\x83\x41y", "\x41y", 2},
    {"NotFound", "abcabc", "x", -1},
    {"OverlappingStart", "aaab", "aab", 1},
};

class FindKeywordTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindKeywordTest, GivesFirstOffset) {
  const FindCase& c = GetParam();
  const auto text = ExactCopy(c.text);
  const auto pattern = ExactCopy(c.pattern);
  EXPECT_EQ(FindKeyword(text.get(), pattern.get()), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Examples, FindKeywordTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kelvane
