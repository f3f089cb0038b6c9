// Tests of full paths on Windows: made the way the system makes them for a
// dropped file, UTF-8 in and out.
#include "platform/full_path.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/wide_string.h"

namespace kelvane::win32 {
namespace {

struct FullPathCase {
  const char* name;
  const char* path;
  const char* expected;  // "%CD%" stands for the current directory, with no '\' at its end
};

void PrintTo(const FullPathCase& c, std::ostream* os) { *os << c.name; }

// Nothing creates these folders or files, so the results must come from the text of the path and
// the current directory alone.
const FullPathCase kFullPathCases[] = {
    {"empty_stays_empty", "", ""},
    {"absolute_unchanged", "C:\\logs\\thread.txt", "C:\\logs\\thread.txt"},
    {"name_in_current_directory", "thread.txt", "%CD%\\thread.txt"},
    {"relative_folder", "logs\\thread.txt", "%CD%\\logs\\thread.txt"},
    {"forward_slashes_become_backslashes", "logs/thread.txt", "%CD%\\logs\\thread.txt"},
    {"dot_dot_taken_away", "C:\\logs\\old\\..\\thread.txt", "C:\\logs\\thread.txt"},
    {"dot_taken_away", "C:\\logs\\.\\thread.txt", "C:\\logs\\thread.txt"},
    {"japanese_name", "\xE3\x81\x86.txt", "%CD%\\\xE3\x81\x86.txt"},
    {"japanese_absolute", "Z:\\\xE6\x97\xA5\xE8\xA8\x98\\\xE3\x81\x86.txt",
     "Z:\\\xE6\x97\xA5\xE8\xA8\x98\\\xE3\x81\x86.txt"},
};

class MakeFullPathTest : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(MakeFullPathTest, MakesThePathTheSystemWould) {
  const FullPathCase& c = GetParam();
  wchar_t current[MAX_PATH];
  // On success the length leaves out the terminating zero, so it is the exact size of the view
  // below.
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, current);
  std::string cd = WideToUtf8(std::wstring_view(current, length));
  // Only the root of a drive comes with a backslash at its end. There "C:\" becomes "C:", and
  // "%CD%\thread.txt" expands to "C:\thread.txt" and not to a path with two backslashes.
  if (!cd.empty() && cd.back() == '\\') cd.pop_back();
  std::string expected = c.expected;
  // The 4 is the length of "%CD%"; expectations without it are compared as they stand.
  if (const auto at = expected.find("%CD%"); at != std::string::npos) expected.replace(at, 4, cd);
  EXPECT_EQ(MakeFullPath(c.path), expected) << c.path;
}

INSTANTIATE_TEST_SUITE_P(FullPath, MakeFullPathTest, ::testing::ValuesIn(kFullPathCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MakeFullPathLongTest, PathLongerThanMaxPathComesWhole) {
  std::string path = "C:\\";
  // Ten folders of 8 characters and thirty of 9, with "C:\" and "thread.txt", make 363 characters,
  // above the 260 of MAX_PATH. With no dots or forward slashes to resolve, the path must come back
  // unchanged.
  for (int i = 0; i < 40; ++i) path += "folder" + std::to_string(i) + "\\";
  path += "thread.txt";
  ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_EQ(MakeFullPath(path), path);
}

}  // namespace
}  // namespace kelvane::win32
