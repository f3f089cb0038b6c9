// Lines looked at with PeekLines and then taken with ConsumeLines: the next
// read begins after the lines taken, a look takes nothing, a view that is
// not the last one given takes nothing, and a Debug build aborts when a view
// is read after its block was refilled.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "platform/block_reader.h"
#include "platform/stdio_file.h"
#include "reference_model.h"
#include "simd_levels.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::MemoryFileSystem;
using kelvane::testing::ReadFile;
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

// The blocks after a Ctrl-Z are read to count their bytes, and a file
// discarded lets its blocks go: a view of the block before is stale either
// way.
TEST(StaleViewAfterTheTextTest, ReadingItAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "discarded" : "counted past the Ctrl-Z");
    MemoryFileSystem memory;
    memory.SetReadChunk(4);
    memory.Put("input.txt", "a\r\n\x1A" + std::string(64, 'z'));
    CStdioFile file(memory);
    ASSERT_TRUE(file.Open("input.txt", CStdioFile::modeRead));
    const auto run = std::make_unique<LineRun>();
    ASSERT_TRUE(file.PeekLines(kLimit, *run));
    file.ConsumeLines(*run, 1);
    char piece[kLimit];
    ASSERT_EQ(file.ReadString(piece, kLimit), nullptr);
    if (discard) {
      file.Discard();
    } else {
      ASSERT_EQ(file.CountBytesFromCtrlZ(), 65u);
    }
    EXPECT_DEATH(static_cast<void>(run->Bytes()), "refilled");
  }
}
#else
TEST_F(StaleViewTest, ConsumingItTakesNothing) {
  file.ConsumeLines(*run, 1);
  char piece[kLimit];
  EXPECT_EQ(file.ReadString(piece, kLimit), nullptr);
}
#endif

// The lines of a file of many read blocks, which the thread reading ahead
// finds in each block while the one before is looked at: every kind of
// piece that breaks a run of lines (a line too long for a piece, one of
// exactly a piece, a NUL, a lone CR, lines that end LF alone), and a line
// cut by each block's end. Looked at, consumed and written back, the lines
// give the pieces of text mode and what writing them gives. The system's
// blocks, and the small ones of a file system that gives them, where lines
// and pieces cross many blocks and a block may end inside a CR LF pair.
struct ManyBlocksCase {
  std::size_t readBlock;  // 0 for the system's file seam and its blocks
  bool withCtrlZ;
  // The share of the pieces, in percent, that come in runs at least: all
  // but the lines cut by a block's end and those that are no whole line.
  std::size_t inRunsPercent;
};

void PrintTo(const ManyBlocksCase& c, std::ostream* os) {
  *os << (c.readBlock == 0 ? std::string("system") : std::to_string(c.readBlock)) << (c.withCtrlZ ? " CtrlZ" : "");
}

std::string ManyBlocksOfLines(std::size_t size, bool withCtrlZ) {
  std::string lines;
  for (std::size_t i = 0; lines.size() < size; ++i) {
    std::string line(i * 53 % 140, static_cast<char>('a' + i % 26));
    if (i % 97 == 0) line = std::string(kLimit + i % 1700, 'L');
    if (i % 89 == 0) line = std::string(kLimit - 1, 'P');
    if (i % 211 == 0) line += std::string("\0z", 2);
    if (i % 61 == 0) line += "\r" + line;
    lines += line + (i % 7 == 0 ? "\n" : "\r\n");
  }
  if (withCtrlZ) lines.insert(size / 8 * 5 + 123, "\x1A");
  return lines;
}

class ManyBlocksTest : public ::testing::TestWithParam<ManyBlocksCase> {};

TEST_P(ManyBlocksTest, LinesFoundAheadAreThePiecesOfTextMode) {
  const ManyBlocksCase& c = GetParam();
  const std::size_t block = c.readBlock == 0 ? kReadBufferSize : c.readBlock;
  // Eight blocks at least, and enough lines for every kind of piece.
  const std::string input = ManyBlocksOfLines(std::max<std::size_t>(8 * block, 96 * 1024), c.withCtrlZ);
  const std::vector<std::string> expected = kelvane::model::Pieces(input, kLimit);
  std::string written;
  for (const std::string& piece : expected) {
    written += piece.back() == '\n' ? piece.substr(0, piece.size() - 1) + "\r\n" : piece;
  }
  TempDir dir;
  const std::string path = dir / "input.txt";
  const std::string outPath = dir / "output.txt";
  MemoryFileSystem memory;
  if (c.readBlock == 0) {
    WriteFile(path, input);
  } else {
    memory.Put(path, input);
    memory.SetBlocks(TextFileBlocks{c.readBlock, 4096});
  }
  FileSystem& files = c.readBlock == 0 ? kelvane::DefaultFileSystem() : memory;
  const auto run = std::make_unique<LineRun>();
  for (const SimdLevel level : kelvane::testing::LevelsOfThisMachine()) {
    SCOPED_TRACE(kelvane::SimdLevelName(level));
    CStdioFile file(files, level);
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
    CStdioFile output(files, level);
    ASSERT_TRUE(output.Open(outPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
    std::vector<std::string> pieces;
    std::size_t inRuns = 0;
    std::vector<char> buffer(kLimit);
    while (pieces.size() <= expected.size()) {
      if (file.PeekLines(kLimit, *run)) {
        for (std::size_t i = 0; i < run->Count(); ++i) {
          pieces.emplace_back(buffer.data(), run->CopyPiece(i, buffer.data()));
        }
        // Taken a few at a time, as the pass takes a record's lines.
        const std::size_t some = std::min<std::size_t>(run->Count(), 1 + pieces.size() % 5);
        pieces.resize(pieces.size() - (run->Count() - some));
        output.WriteLines(*run, 0, some);
        file.ConsumeLines(*run, some);
        inRuns += some;
        continue;
      }
      std::size_t length = 0;
      if (file.ReadString(buffer.data(), kLimit, &length) == nullptr) break;
      pieces.emplace_back(buffer.data(), length);
      output.WriteString(buffer.data(), length);
    }
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_EQ(pieces[i], expected[i]) << "piece " << i;
    }
    EXPECT_GE(inRuns * 100, expected.size() * c.inRunsPercent) << inRuns << " of " << expected.size();
    file.Close();
    output.Close();
    EXPECT_EQ(c.readBlock == 0 ? ReadFile(outPath) : memory.Content(outPath), written);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ManyBlocksTest,
                         ::testing::Values(ManyBlocksCase{0, false, 90}, ManyBlocksCase{0, true, 90},
                                           ManyBlocksCase{3, false, 1}, ManyBlocksCase{13, true, 3},
                                           ManyBlocksCase{61, false, 15}, ManyBlocksCase{1000, true, 80},
                                           ManyBlocksCase{4096, false, 90}, ManyBlocksCase{4096, true, 90}),
                         [](const auto& p) {
                           return (p.param.readBlock == 0 ? std::string("System")
                                                          : "Blocks" + std::to_string(p.param.readBlock)) +
                                  (p.param.withCtrlZ ? "CtrlZ" : "Plain");
                         });

}  // namespace
}  // namespace kelvane
