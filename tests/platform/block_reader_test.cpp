// Reading ahead on a thread of its own: the caller gets the results of the
// file's read calls in order and exactly as they came, a failure only after
// every byte before it, and a read after the end or a failure is made when
// the caller asks for it, as without a thread.
#include "platform/block_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace kelvane {
namespace {

// One read call of the fake file: the bytes it gives, or a failure.
struct Call {
  std::size_t bytes;  // 0 with error 0 is the end of the file
  int error;
};

// A file whose read calls give the planned results one after the other,
// with bytes that tell call and place apart; past the plan, the end.
struct FakeFile {
  std::vector<Call> plan;
  bool slow = false;
  int calls = 0;

  static char ByteOf(int call, std::size_t i) {
    return static_cast<char>('a' + (call * 11 + static_cast<int>(i)) % 26);
  }

  OsResult Read(char* buffer, std::size_t count) {
    const int call = calls++;
    if (slow) std::this_thread::yield();
    if (static_cast<std::size_t>(call) >= plan.size()) return OsResult{0, 0};
    const Call& c = plan[static_cast<std::size_t>(call)];
    if (c.error != 0) return OsResult{0, c.error};
    const std::size_t n = std::min(c.bytes, count);
    for (std::size_t i = 0; i < n; ++i) buffer[i] = ByteOf(call, i);
    return OsResult{n, 0};
  }
};

struct ReaderCase {
  const char* name;
  std::vector<Call> plan;
  int nexts;  // calls of Next the caller makes
  bool slow;
};

const ReaderCase kReaderCases[] = {
    {"EmptyFile", {{0, 0}}, 1, false},
    {"SmallFileThenEnd", {{100, 0}, {0, 0}}, 2, false},
    {"ManyFullBlocks",
     {{kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {17, 0},
      {0, 0}},
     8,
     false},
    {"ShortReadsSlowFile", {{7, 0}, {1, 0}, {3, 0}, {7, 0}, {2, 0}, {9, 0}, {1, 0}, {5, 0}, {0, 0}}, 9, true},
    {"FailureAmongReads", {{5, 0}, {6, 0}, {7, 0}, {0, EIO}, {8, 0}, {9, 0}, {0, 0}}, 7, false},
    {"FailureRightAway", {{0, EIO}, {4, 0}, {0, 0}}, 3, false},
    {"ReadsAfterTheEnd", {{10, 0}, {11, 0}, {12, 0}, {0, 0}, {13, 0}, {0, 0}}, 6, true},
    {"CallerStopsEarly",
     {{kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0},
      {kReadBufferSize, 0}},
     3,
     false},
};

class BlockReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(BlockReaderTest, GivesEveryReadInOrderAsItCame) {
  const ReaderCase& c = GetParam();
  FakeFile file;
  file.plan = c.plan;
  file.slow = c.slow;
  {
    BlockReader reader([&file](char* buffer, std::size_t count) { return file.Read(buffer, count); });
    for (int n = 0; n < c.nexts; ++n) {
      SCOPED_TRACE("read " + std::to_string(n));
      const BlockReader::Result got = reader.Next();
      const Call& expected = c.plan[static_cast<std::size_t>(n)];
      EXPECT_EQ(got.read.osError, expected.error);
      ASSERT_EQ(got.read.bytes, expected.bytes);
      std::string bytes(got.data, got.read.bytes);
      std::string wanted;
      for (std::size_t i = 0; i < expected.bytes; ++i) wanted += FakeFile::ByteOf(n, i);
      EXPECT_TRUE(bytes == wanted) << "the bytes of that very call";
      // The room before the bytes is the caller's to write in.
      std::memset(got.data - BlockReader::kHeadroom, 'h', BlockReader::kHeadroom);
    }
  }
  // Reading ahead never goes past the end or a failure, and never more
  // than the blocks there are ahead of the caller.
  int stop = static_cast<int>(c.plan.size());
  for (int n = c.nexts; n < static_cast<int>(c.plan.size()); ++n) {
    if (c.plan[static_cast<std::size_t>(n - 1)].error != 0 || c.plan[static_cast<std::size_t>(n - 1)].bytes == 0) {
      stop = n;
      break;
    }
  }
  EXPECT_LE(file.calls, std::min(stop, c.nexts + static_cast<int>(BlockReader::kBlocks)));
  EXPECT_GE(file.calls, c.nexts);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockReaderTest, ::testing::ValuesIn(kReaderCases), kelvane::testing::CaseName());

}  // namespace
}  // namespace kelvane
