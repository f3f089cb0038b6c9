// The end of a text file leaves the caller's buffer as it was: ReadString
// gives null without writing a byte of it, however the end comes (the end
// of the bytes, or a Ctrl-Z with more bytes after it that the reader has
// already taken into its own buffer), through the real read buffer and
// through tiny ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_file_system.h"
#include "platform/stdio_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::FaultFileSystem;
using testing::TempDir;
using testing::WriteFile;

struct EndCase {
  const char* name;
  std::string content;
  int pieces;  // pieces before the end
};

const EndCase kEndCases[] = {
    {"EmptyFile", "", 0},
    {"AfterTheLastLine", "last line\n", 1},
    {"AfterALastLineWithoutLineFeed", "last line", 1},
    {"CtrlZFirstWithMoreAfter", "\x1A" + std::string(100, 'x') + "\n", 0},
    {"CtrlZAfterALine", "line\n\x1A" + std::string(100, 'x'), 1},
    {"CtrlZAfterCrLf", "a\r\n\x1A" + std::string(64, '\n'), 1},
    {"CtrlZAfterALongLine", std::string(999, 'y') + "\x1A" + std::string(64, 'z'), 1},
};

constexpr char kUntouched = static_cast<char>(0xBE);

class ReadStringEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ReadStringEndTest, LeavesTheBufferUntouched) {
  const EndCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "in.txt", c.content);
  for (const std::size_t chunk : {kReadBufferSize, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(::testing::Message() << "reads of at most " << chunk << " bytes");
    FaultFileSystem rig;
    rig.SetReadChunk(chunk);
    CStdioFile file(rig);
    ASSERT_TRUE(file.Open((dir / "in.txt").c_str(), CStdioFile::modeRead));
    std::vector<char> buffer(1000);
    int pieces = 0;
    for (;;) {
      buffer.assign(buffer.size(), kUntouched);
      if (file.ReadString(buffer.data(), 1000) == nullptr) break;
      ++pieces;
      ASSERT_LE(pieces, c.pieces) << "a piece past the end";
    }
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), kUntouched))
        << "the end wrote into the buffer";
    EXPECT_EQ(file.ReadString(buffer.data(), 1000), nullptr) << "the end is for good";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadStringEndTest, ::testing::ValuesIn(kEndCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
