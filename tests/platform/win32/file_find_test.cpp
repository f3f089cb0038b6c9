// Tests of the Win32 file search: the exact name as the file system knows
// it (case ignored, hidden entries and directories included), and nothing
// for a name that holds a wildcard of the system's pattern search ('*',
// '?' and the DOS forms '<', '>', '"'), which no file name may hold: it
// never stands for the names it would match.
#include "platform/file_find.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/wide_string.h"
#include "scratch_folder.h"

namespace kelvane::win32 {
namespace {

struct FindCase {
  const char* name;
  const char* pattern;  // inside the folder
  bool found;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// The folder holds thread.txt, うJ.txt, wxyzJ.txt, a hidden .kelvane, and a
// folder sub holding inner.log.
const FindCase kFindCases[] = {
    {"exact_file", "thread.txt", true},
    {"exact_other_case", "THREAD.TXT", true},
    {"exact_japanese", "\xE3\x81\x86J.txt", true},
    {"exact_hidden", ".kelvane", true},
    {"exact_directory", "sub", true},
    {"in_subfolder", "sub\\inner.log", true},
    {"in_subfolder_forward_slash", "sub/inner.log", true},
    {"missing", "threadJ.txt", false},
    {"missing_in_missing_folder", "none\\thread.txt", false},
    {"star_suffix_is_no_wildcard", "thr*", false},
    {"star_middle_is_no_wildcard", "t*d.txt", false},
    {"star_alone_is_no_wildcard", "*", false},
    {"star_dot_star_is_no_wildcard", "*.*", false},
    {"star_before_a_dot_is_no_wildcard", "*kelvane", false},
    {"star_in_subfolder_is_no_wildcard", "sub\\*.log", false},
    {"star_none", "*.log", false},
    {"star_of_an_output_is_no_wildcard", "w*J.txt", false},
    {"question_is_no_wildcard", "?hread.txt", false},
    {"question_before_japanese_is_no_wildcard", "???J.txt", false},
    {"star_before_japanese_is_no_wildcard", "*J.txt", false},
    {"dos_star_is_no_wildcard", "thread<", false},
    {"dos_question_is_no_wildcard", "thread.tx>", false},
    {"dos_dot_is_no_wildcard", "thread\"txt", false},
    {"dos_star_dot_star_is_no_wildcard", "sub*.*", false},
    {"wildcard_in_folder_part_is_no_wildcard", "s*\\inner.log", false},
};

class FindFileTest : public ::testing::TestWithParam<FindCase> {
 protected:
  static void SetUpTestSuite() {
    s_folder = new ScratchFolder;
    const ScratchFolder& f = *s_folder;
    ASSERT_TRUE(WriteWholeFile(f / "thread.txt", "x"));
    ASSERT_TRUE(WriteWholeFile(f / "\xE3\x81\x86J.txt", "x"));
    ASSERT_TRUE(WriteWholeFile(f / "wxyzJ.txt", "x"));
    ASSERT_TRUE(WriteWholeFile(f / ".kelvane", "x"));
    ASSERT_TRUE(::SetFileAttributesW(Utf8ToWide(f / ".kelvane").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::CreateDirectoryW(Utf8ToWide(f / "sub").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(f / "sub\\inner.log", "x"));
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static ScratchFolder* s_folder;
};

ScratchFolder* FindFileTest::s_folder = nullptr;

// Every case is one the system answers: none leaves the search unable to
// tell.
TEST_P(FindFileTest, FindsWhatTheFolderHolds) {
  const FindCase& c = GetParam();
  CFileFind find;
  EXPECT_EQ(find.FindFile((*s_folder / c.pattern).c_str()), c.found) << c.pattern;
  EXPECT_FALSE(find.SearchFailed()) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(FileFind, FindFileTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& p) { return std::string(p.param.name); });

// No entry can have a name longer than the system allows: nothing is there,
// with nothing left unknown.
TEST(FindFileNameTest, NameLongerThanAnyEntryFindsNothing) {
  ScratchFolder folder;
  CFileFind find;
  EXPECT_FALSE(find.FindFile((folder / std::string(300, 'x')).c_str()));
  EXPECT_FALSE(find.SearchFailed());
  EXPECT_FALSE(find.FindFile((folder / (std::string(300, 'x') + "*")).c_str()));
  EXPECT_FALSE(find.SearchFailed());
}

TEST(FindFileNameTest, NameWithoutFolderIsLookedUpInTheCurrentDirectory) {
  ScratchFolder folder;
  ASSERT_TRUE(WriteWholeFile(folder / "kelvane.ini", "x"));
  wchar_t saved[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, saved);
  ASSERT_TRUE(::SetCurrentDirectoryW(Utf8ToWide(folder.path()).c_str()));
  CFileFind find;
  EXPECT_TRUE(find.FindFile("kelvane.ini"));
  EXPECT_FALSE(find.FindFile("kelvane.*"));
  EXPECT_FALSE(find.FindFile("kelvane.in?"));
  EXPECT_FALSE(find.FindFile("other.ini"));
  EXPECT_FALSE(find.SearchFailed());
  EXPECT_FALSE(find.FindFile(""));
  ::SetCurrentDirectoryW(saved);
}

}  // namespace
}  // namespace kelvane::win32
