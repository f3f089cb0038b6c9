// ReadString's report of the first NUL in a piece, which the record pass
// takes instead of searching the piece again. Generated files full of NULs,
// line ends and long lines are read through read chunks that cut them
// anywhere, and every piece's report is held to strlen of the piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "platform/stdio_file.h"
#include "random_bytes.h"
#include "test_support.h"

namespace {

using kelvane::CStdioFile;
using kelvane::testing::FaultFileSystem;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

// Bytes that meet every branch of text-mode reading, NUL most of all; runs of
// letters long enough to fill whole 16- and 32-byte blocks between them.
std::string GeneratedBytes(uint64_t seed, std::size_t size) {
  static const char kSpecial[] = {'\0', '\n', '\r', '\t', '\x1A', '\x19', '\x1B', '/'};
  kelvane::testing::Random random(seed);
  std::string out;
  while (out.size() < size) {
    const uint64_t r = random.Next();
    // Ctrl-Z ends the file, so it is kept rare to leave something to read.
    const char special = kSpecial[(r >> 8) % sizeof kSpecial];
    if (special == '\x1A' && (r >> 20) % 50 != 0) continue;
    out.append((r >> 32) % 70, static_cast<char>('a' + (r >> 40) % 26));
    out += special;
  }
  return out;
}

TEST(ReadStringBeforeNul, IsStrlenOfEveryPieceThroughEveryChunk) {
  TempDir dir;
  // Two copies: a file is open to one reader at a time.
  const std::string path = dir / "nuls.txt";
  const std::string copy = dir / "nuls-copy.txt";
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    WriteFile(path, GeneratedBytes(seed, 3000));
    WriteFile(copy, GeneratedBytes(seed, 3000));
    for (const unsigned limit : {100u, 1000u}) {
      for (const std::size_t chunk :
           {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{33}, kelvane::kReadBufferSize}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", limit " + std::to_string(limit) + ", chunk " +
                     std::to_string(chunk));
        FaultFileSystem rig;
        rig.SetReadChunk(chunk);
        CStdioFile plain;
        CStdioFile reporting(rig);
        ASSERT_TRUE(plain.Open(path.c_str(), CStdioFile::modeRead));
        ASSERT_TRUE(reporting.Open(copy.c_str(), CStdioFile::modeRead));
        std::vector<char> a(limit);
        std::vector<char> b(limit);
        for (int piece = 0;; ++piece) {
          std::size_t lengthA = 0;
          std::size_t lengthB = 0;
          std::size_t beforeNul = 12345;
          const char* gotA = plain.ReadString(a.data(), limit, &lengthA);
          const char* gotB = reporting.ReadString(b.data(), limit, &lengthB, &beforeNul);
          ASSERT_EQ(gotA == nullptr, gotB == nullptr) << "piece " << piece;
          if (gotA == nullptr) break;
          ASSERT_EQ(lengthB, lengthA) << "piece " << piece;
          EXPECT_EQ(std::memcmp(a.data(), b.data(), lengthA + 1), 0) << "piece " << piece;
          EXPECT_EQ(beforeNul, std::strlen(b.data())) << "piece " << piece;
        }
      }
    }
  }
}

}  // namespace
