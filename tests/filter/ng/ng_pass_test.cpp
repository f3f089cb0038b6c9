// The pass with options against the plain pass, and the file of the
// records it leaves out.
#include "filter/ng/ng_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filter/match/keyword_matcher.h"
#include "filter/ng/ng_options.h"
#include "filter/ng/reply_chain.h"
#include "filter/record_filter.h"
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

// How the pass is given the test of many lines at once: not at all, as a
// test that only rules lines out, or as one whose true is the answer.
enum class Spans { kNone, kRuleOut, kExact };

PassRun RunWithOptions(const TempDir& dir, const KeywordTable& table, int32_t chainLevels, Spans spans = Spans::kNone) {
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
  const auto holds = [&matcher](const char* bytes, std::size_t length) {
    return PieceHoldsKeyword(*matcher, bytes, length);
  };
  const KeywordTest test([holds](const char* piece, std::size_t length, int64_t) { return holds(piece, length); },
                         spans == Spans::kNone ? SpanTest() : SpanTest(holds), spans == Spans::kExact);
  run.stopped = FilterRecordsWithOptions(input, output, &removed, test, chain.get(), *record, run.counts);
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
  // is two pieces of one line. The last record is written untested, and
  // none of its pieces is searched.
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
  EXPECT_EQ(lines, "1 2 3 3 4 5 6 ");
  EXPECT_EQ(counts.read, 4);
  EXPECT_EQ(counts.byKeyword, 1);
  EXPECT_EQ(counts.byAnchor, 1);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "lead\r\n3 2009/10/18\r\nlast\r\n");
}

// The rules piece by piece, as pieces read on their own show them: what the
// pass must give however the input's blocks cut its lines.
PassRun PieceByPiece(const TempDir& dir, std::string_view keyword, int32_t chainLevels) {
  CStdioFile input;
  EXPECT_TRUE(input.Open((dir / "in.txt").c_str(), CStdioFile::modeRead));
  std::unique_ptr<ReplyChain> chain;
  if (chainLevels > 0) chain = std::make_unique<ReplyChain>(TextEncoding::kCp932, chainLevels);
  PassRun run;
  std::string output;
  std::string removed;
  std::vector<std::string> record;
  bool holds = false;
  const auto close = [&] {
    ++run.counts.read;
    RecordVerdict verdict = holds ? RecordVerdict::kByKeyword : RecordVerdict::kKept;
    if (chain != nullptr) verdict = chain->Decide(holds);
    if (verdict == RecordVerdict::kByKeyword) ++run.counts.byKeyword;
    if (verdict == RecordVerdict::kByAnchor) ++run.counts.byAnchor;
    for (const std::string& piece : record) (verdict == RecordVerdict::kKept ? output : removed) += piece;
  };
  char buffer[kInputPieceLimit];
  std::size_t length = 0;
  std::size_t visible = 0;
  while (input.ReadString(buffer, kInputPieceLimit, &length, &visible) != nullptr) {
    const std::string piece(buffer, length);
    const std::string_view seen(buffer, visible);
    if (static_cast<int32_t>(record.size()) == kRecordLimit) {
      record.push_back(piece);
      run.stopped = true;
      break;
    }
    if (IsHeaderLine(buffer, visible)) {
      if (!record.empty()) close();
      record.assign(1, piece);
      holds = seen.find(keyword) != std::string_view::npos;
      if (chain != nullptr) chain->BeginRecord(seen);
      continue;
    }
    record.push_back(piece);
    if (!holds) holds = seen.find(keyword) != std::string_view::npos;
    if (!holds && chain != nullptr) chain->TakePiece(seen);
  }
  if (!record.empty()) ++run.counts.read;
  for (const std::string& piece : record) output += piece;
  run.output = testing::WithCrLf(output);
  run.removed = testing::WithCrLf(removed);
  return run;
}

// Logs of several read blocks, CR LF and LF, so that records and long lines
// straddle the blocks' ends: the pass gives what the rules piece by piece
// give, with chain and without, with the test of many lines at once and
// without it.
TEST(NgPassTest, GivesWhatPiecesReadOnTheirOwnGiveAcrossBlocks) {
  TempDir dir;
  auto table = std::make_unique<KeywordTable>();
  table->count = 1;
  std::strcpy(table->rows[0], "KEY");
  for (uint64_t seed = 200; seed < 206; ++seed) {
    Random random(seed);
    std::string log;
    while (log.size() < 700'000) log += RandomLog(random);
    if (seed % 2 == 0) log = testing::WithCrLf(log);
    WriteFile(dir / "in.txt", log);
    for (const int32_t levels : {0, 1, kChainEveryLevel}) {
      const PassRun expected = PieceByPiece(dir, "KEY", levels);
      for (const Spans spans : {Spans::kNone, Spans::kRuleOut, Spans::kExact}) {
        const PassRun run = RunWithOptions(dir, *table, levels, spans);
        const std::string what = "seed " + std::to_string(seed) + " levels " + std::to_string(levels) + " spans " +
                                 std::to_string(static_cast<int>(spans));
        ASSERT_EQ(run.stopped, expected.stopped) << what;
        EXPECT_EQ(run.counts.read, expected.counts.read) << what;
        EXPECT_EQ(run.counts.byKeyword, expected.counts.byKeyword) << what;
        EXPECT_EQ(run.counts.byAnchor, expected.counts.byAnchor) << what;
        ASSERT_EQ(run.output, expected.output) << what;
        ASSERT_EQ(run.removed, expected.removed) << what;
      }
    }
  }
}

}  // namespace
}  // namespace kelvane
