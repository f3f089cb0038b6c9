// A file's first bytes looked at before it is read: the reads after the
// look give every byte and every failure as if nothing had looked.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fault_file_system.h"
#include "platform/file_exception.h"
#include "platform/stdio_file.h"
#include "reference_model.h"
#include "test_files.h"

namespace kelvane {
namespace {

using testing::FaultFileSystem;
using testing::FileCall;
using testing::TempDir;
using testing::WriteFile;

// Reads the whole file through ReadString, each piece's bytes as they came.
std::string ReadAll(CStdioFile& file) {
  std::string all;
  char piece[1000];
  std::size_t length = 0;
  while (file.ReadString(piece, sizeof piece, &length) != nullptr) all.append(piece, length);
  return all;
}

// Bytes of every kind text mode looks at, over more than one read block.
std::string Sample(std::size_t size) {
  std::string s;
  for (std::size_t i = 0; s.size() < size; ++i) s += "line " + std::to_string(i) + (i % 7 == 0 ? "\r\r\n" : "\r\n");
  s.resize(size);
  return s;
}

TEST(PeekStartTest, GivesTheStartAndLeavesEveryByteToTheReads) {
  const struct {
    std::size_t fileSize;
    std::size_t peek;
    std::size_t chunk;  // the most one system read gives; 0 for no cap
  } rows[] = {
      {0, 16, 0},        {10, 16, 0},        {16, 16, 0},
      {17, 16, 0},       {65537, 65537, 0},  {70000, 65537, 0},
      {70000, 65537, 7}, {600000, 65537, 0}, {600000, 300000, 1000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.fileSize) + " bytes, peek " + std::to_string(row.peek) + ", chunk " +
                 std::to_string(row.chunk));
    TempDir dir;
    const std::string bytes = Sample(row.fileSize);
    WriteFile(dir / "f.txt", bytes);
    FaultFileSystem files;
    files.SetReadChunk(row.chunk);
    CStdioFile file(files);
    ASSERT_TRUE(file.Open((dir / "f.txt").c_str(), CStdioFile::modeRead));
    EXPECT_EQ(file.PeekStart(row.peek), bytes.substr(0, row.peek));
    EXPECT_EQ(ReadAll(file), model::TextModeBytes(bytes));
    file.Close();
  }
}

TEST(PeekStartTest, OnlyBeforeTheFirstRead) {
  TempDir dir;
  WriteFile(dir / "f.txt", "abc\r\ndef\r\n");
  CStdioFile file;
  EXPECT_EQ(file.PeekStart(4), "") << "nothing open";
  ASSERT_TRUE(file.Open((dir / "f.txt").c_str(), CStdioFile::modeRead));
  char piece[100];
  ASSERT_NE(file.ReadString(piece, sizeof piece), nullptr);
  EXPECT_EQ(file.PeekStart(4), "");
  EXPECT_EQ(ReadAll(file), "def\n");
}

TEST(PeekStartTest, AFailureWhileLookingIsRaisedByTheReadThatReachesIt) {
  const struct {
    std::size_t failingRead;  // among the capped reads of 10 bytes
    std::size_t peek;
    std::size_t readBefore;  // bytes the reads give before the failure
  } rows[] = {
      {0, 100, 0}, {3, 100, 30}, {3, 20, 30},  // after the look, still the same read
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.failingRead);
    TempDir dir;
    const std::string bytes(200, 'x');
    WriteFile(dir / "f.txt", bytes);
    FaultFileSystem files;
    files.SetReadChunk(10);
    files.FailCalls(FileCall::kRead, row.failingRead, EIO);
    CStdioFile file(files);
    ASSERT_TRUE(file.Open((dir / "f.txt").c_str(), CStdioFile::modeRead));
    EXPECT_EQ(file.PeekStart(row.peek), bytes.substr(0, std::min(row.peek, row.readBefore)));
    std::string got;
    char piece[1000];
    std::size_t length = 0;
    try {
      while (file.ReadString(piece, 8, &length) != nullptr) got.append(piece, length);
      ADD_FAILURE() << "no failure raised";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_lOsError, EIO);
    }
    EXPECT_EQ(got.size(), row.readBefore - row.readBefore % 7);
  }
}

}  // namespace
}  // namespace kelvane
