// Lines looked at with PeekLines and then taken with ConsumeLines: the next
// read begins after the lines taken, a look takes nothing, a view that is
// not the last one given takes nothing, and a Debug build aborts when a view
// is read after its block was refilled.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "memory_file_system.h"
#include "platform/stdio_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::MemoryFileSystem;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

constexpr unsigned kLimit = 1000;

struct ConsumeCase {
  std::string name;
  std::string input;
  std::size_t count;      // the lines consumed
  bool readBetween;       // a ReadString between PeekLines and ConsumeLines
  std::string nextPiece;  // what ReadString then gives
};

void PrintTo(const ConsumeCase& c, std::ostream* os) { *os << c.name; }

class ConsumeLinesTest : public ::testing::TestWithParam<ConsumeCase> {};

TEST_P(ConsumeLinesTest, NextReadBeginsAfterTheLinesConsumed) {
  const ConsumeCase& c = GetParam();
#ifndef NDEBUG
  // A Debug build aborts at a view that is not the last one given.
  if (c.readBetween) GTEST_SKIP() << "a Debug build aborts here (see the death tests)";
#endif
  TempDir dir;
  const std::string path = dir / "input.txt";
  WriteFile(path, c.input);
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
  const auto run = std::make_unique<LineRun>();
  ASSERT_TRUE(file.PeekLines(kLimit, *run));
  ASSERT_EQ(run->Count(), 3u);
  // A second look gives the same lines: looking takes nothing.
  const auto again = std::make_unique<LineRun>();
  ASSERT_TRUE(file.PeekLines(kLimit, *again));
  EXPECT_EQ(again->Bytes(), run->Bytes());
  EXPECT_EQ(again->Count(), run->Count());
  char piece[kLimit];
  std::size_t length = 0;
  if (c.readBetween) {
    ASSERT_NE(file.ReadString(piece, kLimit, &length), nullptr);
  }
  file.ConsumeLines(*run, c.count);
  ASSERT_NE(file.ReadString(piece, kLimit, &length), nullptr);
  EXPECT_EQ(std::string(piece, length), c.nextPiece);
}

// A run of "a", "b" and "c" with mixed line ends, ended by a line too long
// for a piece: 999 bytes, then the last six and the LF.
const std::string kLines = "a\r\nb\nc\r\n" + std::string(kLimit + 5, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(Cases, ConsumeLinesTest,
                         ::testing::Values(ConsumeCase{"NoneTakesNothing", kLines, 0, false, "a\n"},
                                           ConsumeCase{"TheFirstLine", kLines, 1, false, "b\n"},
                                           ConsumeCase{"TwoLines", kLines, 2, false, "c\n"},
                                           ConsumeCase{"EveryLine", kLines, 3, false, std::string(kLimit - 1, 'x')},
                                           ConsumeCase{"AfterAnotherReadTakesNothing", kLines, 1, true, "b\n"}),
                         kelvane::testing::CaseName());

// A view whose block has gone: the file read in blocks of four bytes, so
// that the second piece is read from the next block.
class StaleViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    memory.SetReadChunk(4);
    memory.Put("input.txt", "a\r\nbc\r\n");
    ASSERT_TRUE(file.Open("input.txt", CStdioFile::modeRead));
    ASSERT_TRUE(file.PeekLines(kLimit, *run));
    ASSERT_EQ(run->Count(), 1u);
    file.ConsumeLines(*run, 1);
    char piece[kLimit];
    ASSERT_NE(file.ReadString(piece, kLimit), nullptr);
    ASSERT_STREQ(piece, "bc\n");
  }

  MemoryFileSystem memory;
  CStdioFile file{memory};
  std::unique_ptr<LineRun> run = std::make_unique<LineRun>();
};

#ifndef NDEBUG
TEST_F(StaleViewTest, ReadingItAborts) {
  EXPECT_DEATH(static_cast<void>(run->Bytes()), "refilled");
  EXPECT_DEATH(static_cast<void>(run->ContentEnd(0)), "refilled");
  CStdioFile output(memory);
  ASSERT_TRUE(output.Open("output.txt", CStdioFile::modeCreate | CStdioFile::modeWrite));
  EXPECT_DEATH(output.WriteLines(*run, 0, 1), "refilled");
}

TEST_F(StaleViewTest, ConsumingItAborts) { EXPECT_DEATH(file.ConsumeLines(*run, 1), "not the last one given"); }
#else
TEST_F(StaleViewTest, ConsumingItTakesNothing) {
  file.ConsumeLines(*run, 1);
  char piece[kLimit];
  EXPECT_EQ(file.ReadString(piece, kLimit), nullptr);
}
#endif

}  // namespace
}  // namespace kelvane
