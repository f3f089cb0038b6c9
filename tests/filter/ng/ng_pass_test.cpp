// The pass with options against the plain pass, and the file of the
// records it leaves out.
#include "filter/ng/ng_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "filter/match/keyword_matcher.h"
#include "filter/ng/ng_options.h"
#include "filter/ng/reply_chain.h"
#include "platform/stdio_file.h"
#include "random_bytes.h"
#include "test_files.h"

namespace kelvane {
namespace {

using testing::Random;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A log of random lines: header lines, lines with keywords, long lines
// (several pieces), NUL bytes, and at times a stretch without header lines
// that reaches the record limit.
std::string RandomLog(Random& random) {
  std::string log;
  const uint32_t lines = random.Below(400);
  for (uint32_t i = 0; i < lines; ++i) {
    switch (random.Below(10)) {
      case 0:
      case 1:
        log += std::to_string(random.Below(50)) + " name 2009/10/18\n";
        break;
      case 2:
        log += "a KEY here\n";
        break;
      case 3:
        log += std::string(900 + random.Below(1200), 'x') + "\n";
        break;
      case 4:
        log += std::string("nul\0KEY after\n", 14);
        break;
      case 5:
        if (random.Chance(10)) {
          for (int j = 0; j < 120; ++j) log += "filler\n";
        }
        break;
      default:
        log += ">>" + std::to_string(random.Below(50)) + " body\n";
    }
  }
  if (random.Chance(50)) log += "no line end";
  return log;
}

struct PassRun {
  std::string output;
  std::string removed;
  bool stopped = false;
  RecordCounts counts;
};

PassRun RunWithOptions(const TempDir& dir, const KeywordTable& table, int32_t chainLevels) {
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(table, DetectedSimdLevel());
  auto record = std::make_unique<PendingRecord>();
  CStdioFile input;
  CStdioFile output;
  CStdioFile removed;
  EXPECT_TRUE(input.Open((dir / "in.txt").c_str(), CStdioFile::modeRead));
  EXPECT_TRUE(output.Open((dir / "ng.txt").c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
  EXPECT_TRUE(removed.Open((dir / "removed.txt").c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
  std::unique_ptr<ReplyChain> chain;
  if (chainLevels > 0) chain = std::make_unique<ReplyChain>(TextEncoding::kCp932, chainLevels);
  PassRun run;
  run.stopped = FilterRecordsWithOptions(
      input, output, &removed,
      [&matcher](const char* piece, std::size_t length, int64_t) { return PieceHoldsKeyword(*matcher, piece, length); },
      chain.get(), *record, run.counts);
  output.Close();
  removed.Close();
  run.output = ReadFile(dir / "ng.txt");
  run.removed = ReadFile(dir / "removed.txt");
  return run;
}

// Without chain, the pass with options writes byte for byte what the plain
// pass writes, stops where it stops, and what it leaves out goes to the
// file of the records left out: every piece goes to one of the two.
TEST(NgPassTest, WritesWhatThePlainPassWrites) {
  TempDir dir;
  auto table = std::make_unique<KeywordTable>();
  table->count = 1;
  std::strcpy(table->rows[0], "KEY");
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    Random random(seed);
    const std::string log = RandomLog(random);
    WriteFile(dir / "in.txt", log);
    bool plainStopped = false;
    {
      auto record = std::make_unique<PendingRecord>();
      CStdioFile input;
      CStdioFile output;
      ASSERT_TRUE(input.Open((dir / "in.txt").c_str(), CStdioFile::modeRead));
      ASSERT_TRUE(output.Open((dir / "plain.txt").c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
      plainStopped = FilterRecords(input, output, *table, *record, DetectedSimdLevel());
      output.Close();
    }
    const PassRun run = RunWithOptions(dir, *table, 0);
    ASSERT_EQ(run.stopped, plainStopped) << "seed " << seed;
    ASSERT_EQ(run.output, ReadFile(dir / "plain.txt")) << "seed " << seed;
    EXPECT_EQ(run.counts.byAnchor, 0);
    if (!run.stopped) {
      EXPECT_EQ(run.output.size() + run.removed.size(), testing::WithCrLf(log).size()) << "seed " << seed;
    }
    EXPECT_EQ(run.removed.empty(), run.counts.byKeyword == 0) << "seed " << seed;
  }
}

// With chain, a record is left out by anchor only when it would be kept
// without chain: chain leaves out more, never other, records, and both
// counts add up to the records written to the file of those left out.
TEST(NgPassTest, ChainLeavesOutMore) {
  TempDir dir;
  auto table = std::make_unique<KeywordTable>();
  table->count = 1;
  std::strcpy(table->rows[0], "KEY");
  for (uint64_t seed = 100; seed < 140; ++seed) {
    Random random(seed);
    WriteFile(dir / "in.txt", RandomLog(random));
    const PassRun plain = RunWithOptions(dir, *table, 0);
    const PassRun one = RunWithOptions(dir, *table, 1);
    const PassRun every = RunWithOptions(dir, *table, kChainEveryLevel);
    EXPECT_EQ(one.counts.byKeyword, plain.counts.byKeyword);
    EXPECT_EQ(every.counts.byKeyword, plain.counts.byKeyword);
    EXPECT_LE(one.counts.byAnchor, every.counts.byAnchor) << "seed " << seed;
    EXPECT_LE(one.output.size(), plain.output.size());
    EXPECT_LE(every.output.size(), one.output.size());
    EXPECT_EQ(plain.counts.read, every.counts.read);
    EXPECT_EQ(one.stopped, plain.stopped);
  }
}

TEST(NgPassTest, CountsEachRecordAndTheLineOfEachPiece) {
  TempDir dir;
  // The leading record, three records, the last one; a line of 1500 bytes
  // is two pieces of one line.
  WriteFile(dir / "in.txt", "lead\n1 2009/10/18\n" + std::string(1500, 'y') +
                                "\nKEY\n2 2009/10/18\n>>1\n"
                                "3 2009/10/18\nlast\n");
  auto table = std::make_unique<KeywordTable>();
  table->count = 1;
  std::strcpy(table->rows[0], "KEY");
  auto record = std::make_unique<PendingRecord>();
  CStdioFile input;
  CStdioFile output;
  ASSERT_TRUE(input.Open((dir / "in.txt").c_str(), CStdioFile::modeRead));
  ASSERT_TRUE(output.Open((dir / "out.txt").c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
  ReplyChain chain(TextEncoding::kUtf8, 1);
  std::string lines;
  RecordCounts counts;
  FilterRecordsWithOptions(
      input, output, nullptr,
      [&lines](const char* piece, std::size_t length, int64_t line) {
        lines += std::to_string(line) + " ";
        return std::string_view(piece, length).find("KEY") != std::string_view::npos;
      },
      &chain, *record, counts);
  output.Close();
  EXPECT_EQ(lines, "1 2 3 3 4 5 6 7 8 ");
  EXPECT_EQ(counts.read, 4);
  EXPECT_EQ(counts.byKeyword, 1);
  EXPECT_EQ(counts.byAnchor, 1);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "lead\r\n3 2009/10/18\r\nlast\r\n");
}

}  // namespace
}  // namespace kelvane
