// The writer thread of the output: blocks reach the file whole and in the
// order they were filled, however the filling and the writing interleave;
// a failed write stops all writing after the bytes the file took, and is
// reported once, to the caller's next Submit or Wait.
#include "platform/block_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace kelvane {
namespace {

// The file behind the writer: keeps what it took, can fail its n-th call
// after taking some bytes of it, and can dawdle so that the caller fills
// every free block and has to wait.
struct FakeFile {
  std::string taken;
  int calls = 0;
  int callsAfterFailure = 0;
  int failAt = -1;             // the call that fails, -1 for none
  std::size_t takenFirst = 0;  // bytes of the failing call that are taken
  bool slow = false;
  bool failed = false;

  int Write(const char* bytes, std::size_t count) {
    if (failed) ++callsAfterFailure;
    const int call = calls++;
    if (slow) std::this_thread::yield();
    if (call == failAt) {
      taken.append(bytes, std::min(count, takenFirst));
      failed = true;
      return ENOSPC;
    }
    taken.append(bytes, count);
    return 0;
  }
};

// Fills the writer's block with count bytes that tell block and place apart.
std::string Fill(BlockWriter& writer, std::size_t count, int block) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes += static_cast<char>('A' + (block * 7 + static_cast<int>(i % 251)) % 60);
  std::memcpy(writer.Block(), bytes.data(), count);
  return bytes;
}

struct WriterCase {
  const char* name;
  std::vector<std::size_t> blocks;  // bytes handed over by each Submit
  bool slow;
  int failAt;              // the write that fails, -1 for none
  std::size_t takenFirst;  // bytes of it the file takes
};

const WriterCase kWriterCases[] = {
    {"NoBlock", {}, false, -1, 0},
    {"OneFullBlock", {kWriteBufferSize}, false, -1, 0},
    {"ManyBlocksFastFile",
     {kWriteBufferSize, kWriteBufferSize, 10, kWriteBufferSize, 1, 0, kWriteBufferSize, 77},
     false,
     -1,
     0},
    {"ManyBlocksSlowFile",
     {kWriteBufferSize, 5, kWriteBufferSize, kWriteBufferSize, kWriteBufferSize, 3, kWriteBufferSize},
     true,
     -1,
     0},
    {"FirstWriteFailsAtOnce", {kWriteBufferSize, kWriteBufferSize, kWriteBufferSize, 9}, false, 0, 0},
    {"SecondWriteFailsAfterHalf",
     {kWriteBufferSize, kWriteBufferSize, kWriteBufferSize, kWriteBufferSize},
     true,
     1,
     kWriteBufferSize / 2},
    {"LastWriteFails", {kWriteBufferSize, kWriteBufferSize, 100}, false, 2, 99},
};

class BlockWriterTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(BlockWriterTest, PutsOutThePrefixTheFileTookInOrder) {
  const WriterCase& c = GetParam();
  FakeFile file;
  file.slow = c.slow;
  file.failAt = c.failAt;
  file.takenFirst = c.takenFirst;
  std::string whole;
  std::vector<std::size_t> writesBefore;  // bytes of whole before each write
  int reported = 0;
  int errorsSeen = 0;
  std::size_t reportedAt = 0;  // the Submit that reported it, blocks.size() for Wait
  {
    BlockWriter writer([&file](const char* bytes, std::size_t count) { return file.Write(bytes, count); });
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      if (c.blocks[i] > 0) writesBefore.push_back(whole.size());
      whole += Fill(writer, c.blocks[i], static_cast<int>(i));
      const int error = writer.Submit(c.blocks[i]);
      if (error != 0) {
        reported = error;
        reportedAt = i;
        ++errorsSeen;
      }
    }
    const int error = writer.Wait();
    if (error != 0) {
      reported = error;
      reportedAt = c.blocks.size();
      ++errorsSeen;
    }
    EXPECT_EQ(writer.Wait(), 0) << "a failure is reported once";
    EXPECT_EQ(writer.Failed(), c.failAt >= 0);
  }
  if (c.failAt < 0) {
    EXPECT_EQ(errorsSeen, 0);
    EXPECT_TRUE(file.taken == whole) << "every byte, in order";
    return;
  }
  EXPECT_EQ(errorsSeen, 1);
  EXPECT_EQ(reported, ENOSPC);
  // Every block of these cases is written; the failure of one is known to
  // the Submit of the next at the latest.
  const auto failAt = static_cast<std::size_t>(c.failAt);
  EXPECT_TRUE(reportedAt == failAt || reportedAt == failAt + 1) << "reported by Submit " << reportedAt;
  EXPECT_EQ(file.callsAfterFailure, 0) << "nothing is written after a failure";
  const std::size_t prefix = writesBefore.at(static_cast<std::size_t>(c.failAt)) + c.takenFirst;
  EXPECT_TRUE(file.taken == whole.substr(0, prefix)) << "the blocks before, and what the file took of the failing one";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockWriterTest, ::testing::ValuesIn(kWriterCases), kelvane::testing::CaseName());

TEST(BlockWriter, DestroyedWithBlocksHandedOverWritesThemFirst) {
  FakeFile file;
  file.slow = true;
  std::string whole;
  {
    BlockWriter writer([&file](const char* bytes, std::size_t count) { return file.Write(bytes, count); });
    for (int i = 0; i < 5; ++i) {
      whole += Fill(writer, kWriteBufferSize - static_cast<std::size_t>(i), i);
      ASSERT_EQ(writer.Submit(kWriteBufferSize - static_cast<std::size_t>(i)), 0);
    }
  }
  EXPECT_TRUE(file.taken == whole);
}

}  // namespace
}  // namespace kelvane
