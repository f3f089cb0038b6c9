// Tests of full paths on POSIX: the current directory and the name joined by
// one '/', nothing resolved; the name as given when there is no current
// directory to join.
#include "platform/full_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/file_system.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::TempDir;

struct FullPathCase {
  const char* name;
  const char* path;
  const char* expected;  // "%CD%" stands for the current directory
};

void PrintTo(const FullPathCase& c, std::ostream* os) { *os << c.name; }

const FullPathCase kFullPathCases[] = {
    {"empty_stays_empty", "", ""},
    {"absolute_unchanged", "/logs/thread.txt", "/logs/thread.txt"},
    {"absolute_dot_dot_kept", "/logs/old/../thread.txt", "/logs/old/../thread.txt"},
    {"name_in_current_directory", "thread.txt", "%CD%/thread.txt"},
    {"relative_folder", "logs/thread.txt", "%CD%/logs/thread.txt"},
    {"dot_kept", "./thread.txt", "%CD%/./thread.txt"},
    {"dot_dot_kept", "../thread.txt", "%CD%/../thread.txt"},
    {"double_slash_kept", "logs//thread.txt", "%CD%/logs//thread.txt"},
    {"japanese_name", "\xE3\x81\x86.txt", "%CD%/\xE3\x81\x86.txt"},
};

std::string Expected(const FullPathCase& c) {
  std::string expected = c.expected;
  if (const auto at = expected.find("%CD%"); at != std::string::npos) {
    expected.replace(at, 4, std::filesystem::current_path().string());
  }
  return expected;
}

class MakeFullPathTest : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(MakeFullPathTest, JoinsTheCurrentDirectoryAndTheName) {
  const FullPathCase& c = GetParam();
  TempDir dir(true);
  EXPECT_EQ(DefaultFileSystem().MakeFullPath(c.path), Expected(c)) << c.path;
}

INSTANTIATE_TEST_SUITE_P(FullPath, MakeFullPathTest, ::testing::ValuesIn(kFullPathCases), kelvane::testing::CaseName());

TEST(MakeFullPathCurrentDirectoryTest, RootDirectoryTakesNoSecondSlash) {
  TempDir dir(true);
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(MakeFullPath("thread.txt"), "/thread.txt");
}

// A current directory longer than a first guess at its length comes whole.
TEST(MakeFullPathCurrentDirectoryTest, LongCurrentDirectoryComesWhole) {
  TempDir dir;
  std::string deep = dir.path();
  for (int i = 0; i < 12; ++i) {
    deep += "/folder-" + std::to_string(i) + std::string(40, 'x');
    ASSERT_TRUE(std::filesystem::create_directory(deep));
  }
  ASSERT_GT(deep.size(), 512u);
  TempDir back(true);  // restores the current directory afterwards
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  EXPECT_EQ(MakeFullPath("thread.txt"), std::filesystem::current_path().string() + "/thread.txt");
}

// A current directory that was removed has no path: the name comes back as
// given, and still names nothing else.
TEST(MakeFullPathCurrentDirectoryTest, RemovedCurrentDirectoryGivesTheNameAsGiven) {
  TempDir outer;
  const std::string gone = outer / "gone";
  ASSERT_TRUE(std::filesystem::create_directory(gone));
  TempDir back(true);
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  EXPECT_EQ(MakeFullPath("thread.txt"), "thread.txt");
  EXPECT_EQ(MakeFullPath("/logs/thread.txt"), "/logs/thread.txt");
}

}  // namespace
}  // namespace kelvane
