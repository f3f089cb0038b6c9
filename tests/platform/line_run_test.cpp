// Lines handed back to the file after ReadLines: the next read begins with
// the first line given back, and a run that is not the last read gives
// nothing back.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/stdio_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

constexpr unsigned kLimit = 1000;

struct GiveBackCase {
  std::string name;
  std::string input;
  std::size_t first;      // the first line given back
  bool readBetween;       // a ReadString between ReadLines and the give-back
  std::string nextPiece;  // what ReadString then gives
};

void PrintTo(const GiveBackCase& c, std::ostream* os) { *os << c.name; }

class GiveBackLinesTest : public ::testing::TestWithParam<GiveBackCase> {};

TEST_P(GiveBackLinesTest, NextReadBeginsWhereItShould) {
  const GiveBackCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "input.txt";
  WriteFile(path, c.input);
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
  const auto run = std::make_unique<LineRun>();
  ASSERT_TRUE(file.ReadLines(kLimit, *run));
  char piece[kLimit];
  std::size_t length = 0;
  if (c.readBetween) {
    ASSERT_NE(file.ReadString(piece, kLimit, &length), nullptr);
  }
  file.GiveBackLines(*run, c.first);
  ASSERT_NE(file.ReadString(piece, kLimit, &length), nullptr);
  EXPECT_EQ(std::string(piece, length), c.nextPiece);
}

// A run of "a", "b" and "c" with mixed line ends, ended by a line too long
// for a piece: 999 bytes, then the last six and the LF.
const std::string kLines = "a\r\nb\nc\r\n" + std::string(kLimit + 5, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(Cases, GiveBackLinesTest,
                         ::testing::Values(GiveBackCase{"FromTheFirstLine", kLines, 0, false, "a\n"},
                                           GiveBackCase{"FromAMiddleLine", kLines, 1, false, "b\n"},
                                           GiveBackCase{"FromTheLastLine", kLines, 2, false, "c\n"},
                                           GiveBackCase{"PastTheLastLineGivesNothing", kLines, 3, false,
                                                        std::string(kLimit - 1, 'x')},
                                           GiveBackCase{"AfterAnotherReadGivesNothing", kLines, 0, true, "xxxxxx\n"}),
                         kelvane::testing::CaseName());

}  // namespace
}  // namespace kelvane
