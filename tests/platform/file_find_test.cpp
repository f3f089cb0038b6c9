// Tests of the existence check the overwrite question relies on: a name is
// looked up as itself, '*' and '?' included, and a search that cannot tell
// is told apart from one that found nothing.
#include "platform/file_find.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "test_support.h"

namespace {

using kelvane::CFileFind;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

// One row serves both tests of FindFileTest: the path is joined to the test directory in one and
// given bare in the other, so it must be relative and name something Populate makes, or nothing at
// all.
struct FindCase {
  const char* name;
  const char* path;  // inside the test directory
  bool found;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

const FindCase kFindCases[] = {
    {"file", "plain.txt", true},
    {"directory", "sub", true},
    {"directory_with_slash", "sub/", true},
    {"hidden_file", ".hidden", true},
    {"dangling_symlink", "dangling", true},
    {"symlink_to_file", "link", true},
    {"fifo", "fifo", true},
    {"missing", "missing.txt", false},
    {"missing_in_missing_directory", "none/plain.txt", false},
    {"file_in_subdirectory", "sub/inner.txt", true},
    {"star_name_itself", "w*.txt", true},
    {"star_is_no_wildcard", "w*J.txt", false},
    {"star_is_no_wildcard_for_an_extension", "*.txt", false},
    {"star_no_match", "*.none", false},
    {"question_name_itself", "what?.txt", true},
    {"question_is_no_wildcard", "pl?in.txt", false},
    {"question_is_no_wildcard_for_a_sibling", "what?J.txt", false},
    {"star_takes_no_leading_dot", "*hidden", false},
    {"question_takes_no_leading_dot", "?hidden", false},
    {"dot_star_is_no_wildcard", ".h*", false},
    {"star_finds_no_dangling_symlink", "dang*", false},
    {"star_in_subdirectory_is_no_wildcard", "sub/in*", false},
    {"star_in_directory_part_is_a_name", "s*/inner.txt", false},
    {"bracket_name_exact", "a[1].txt", true},
    {"bracket_with_star_is_no_wildcard", "a[1]*", false},
    {"bracket_is_no_class", "a[12]*", false},
    {"backslash_name", "back\\slash", true},
    {"backslash_with_star_is_no_wildcard", "back\\*", false},
    {"utf8_name", "\xE3\x81\x86.txt", true},
    {"question_is_no_utf8_character", "?.txt", false},
    {"three_questions_are_no_utf8_character", "???.txt", false},
    {"case_sensitive", "PLAIN.TXT", false},
};

class FindFileTest : public ::testing::TestWithParam<FindCase> {
 protected:
  static void Populate(const TempDir& dir) {
    WriteFile(dir / "plain.txt", "p");
    WriteFile(dir / ".hidden", "h");
    WriteFile(dir / "a[1].txt", "b");
    WriteFile(dir / "back\\slash", "s");
    WriteFile(dir / "\xE3\x81\x86.txt", "u");
    // Names that hold '*' and '?', beside the names those would match as
    // wildcards.
    WriteFile(dir / "w*.txt", "w");
    WriteFile(dir / "wxyzJ.txt", "j");
    WriteFile(dir / "what?.txt", "q");
    WriteFile(dir / "whatxJ.txt", "j");
    ::mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "sub/inner.txt", "i");
    EXPECT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    EXPECT_EQ(::symlink("plain.txt", (dir / "link").c_str()), 0);
    EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  }
};

// Every case is one the system answers: none leaves the search unable to
// tell.
TEST_P(FindFileTest, FindsEntriesOfTheDirectory) {
  const FindCase& c = GetParam();
  TempDir dir;
  Populate(dir);
  CFileFind find;
  EXPECT_EQ(find.FindFile((dir / c.path).c_str(), 0), c.found) << c.path;
  // A false from FindFile alone can also mean that the search could not look; this makes each
  // expected "not found" a definite one.
  EXPECT_FALSE(find.SearchFailed()) << c.path;
  find.Close();
}

// A path without '/' names an entry of the current directory.
TEST_P(FindFileTest, FindsEntriesOfTheCurrentDirectory) {
  const FindCase& c = GetParam();
  // The test directory becomes the current one, so the bare paths of the table resolve inside it.
  TempDir dir(true);
  Populate(dir);
  CFileFind find;
  EXPECT_EQ(find.FindFile(c.path), c.found) << c.path;
  EXPECT_FALSE(find.SearchFailed()) << c.path;
}

INSTANTIATE_TEST_SUITE_P(FileFind, FindFileTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The plain TESTs share only the name with the fixture: the parameterized ones run as
// FileFind/FindFileTest, so the two kinds do not meet in one suite.
TEST(FindFileTest, EmptyAndNullPathsFindNothing) {
  CFileFind find;
  EXPECT_FALSE(find.FindFile(""));
  EXPECT_FALSE(find.FindFile(nullptr));
}

TEST(FindFileTest, FindsAnEntryOfTheRootDirectory) {
  CFileFind find;
  EXPECT_TRUE(find.FindFile("/tmp"));
  EXPECT_FALSE(find.FindFile("/tm?"));
  EXPECT_FALSE(find.SearchFailed());
  EXPECT_TRUE(find.FindFile("/"));
}

// No entry can have a name longer than the system allows: nothing is there,
// with nothing left unknown.
TEST(FindFileTest, NameLongerThanAnyEntryFindsNothing) {
  TempDir dir;
  CFileFind find;
  EXPECT_FALSE(find.FindFile((dir / std::string(300, 'x')).c_str()));
  EXPECT_FALSE(find.SearchFailed());
}

// What the search says, as the exit status of a child that makes it.
enum SearchAnswer { kNothing = 0, kFound = 1, kCannotTell = 2, kChildFailed = 3 };

// Takes an int because a raw exit status may lie outside the enum; such a value reads as a failed
// child.
const char* AnswerName(int answer) {
  switch (answer) {
    case kNothing:
      return "nothing";
    case kFound:
      return "found";
    case kCannotTell:
      return "cannot tell";
    default:
      return "the child failed";
  }
}

// The mode and the path together decide the answer: 0311 leaves others only the search bit, so an
// exact name can be looked up, but the folder cannot be listed for a wildcard.
struct UnknownCase {
  const char* name;
  mode_t folderMode;  // of the folder "locked", which holds "inside.txt"
  const char* path;   // inside the test directory
  SearchAnswer answer;
};

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

// Searched by a user without privileges, whom the folder's mode binds.
const UnknownCase kUnknownCases[] = {
    {"folder_not_searchable", 0600, "locked/inside.txt", kCannotTell},
    {"folder_not_searchable_missing_name", 0600, "locked/other.txt", kCannotTell},
    {"folder_not_searchable_star", 0600, "locked/*.txt", kCannotTell},
    {"folder_not_readable_exact_name", 0311, "locked/inside.txt", kFound},
    {"folder_not_readable_missing_name", 0311, "locked/other.txt", kNothing},
    {"folder_not_readable_star_is_a_name", 0311, "locked/ins*", kNothing},
    {"folder_open_star_is_a_name", 0755, "locked/ins*", kNothing},
    {"folder_open_star_no_match", 0755, "locked/*.log", kNothing},
    {"missing_folder_in_locked_folder", 0311, "locked/none/inside.txt", kNothing},
};

class SearchThatCannotTellTest : public ::testing::TestWithParam<UnknownCase> {};

// The parent sets up the folders, a child makes the search and returns its answer as exit status,
// and the parent compares. Dropping privileges cannot be undone, so it must not happen in the test
// process.
TEST_P(SearchThatCannotTellTest, IsToldApartFromNothingThere) {
  const UnknownCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "locked").c_str(), 0755), 0);
  WriteFile(dir / "locked/inside.txt", "x");
  // The mode is set only after the file is inside, since 0600 would keep an ordinary user from
  // creating it. chmod also sets the bits exactly, where mkdir's mode is cut by the umask.
  ASSERT_EQ(::chmod((dir / "locked").c_str(), c.folderMode), 0);
  // Even a relative path needs search permission on the current directory, which the child's user
  // would otherwise lack.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);

  // Root is bound by no mode: the child searches as nobody then, from inside
  // the test directory, so that the folders above it do not count.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (::chdir(dir.path().c_str()) != 0) ::_exit(kChildFailed);
    // The user is changed last, because setgroups and setgid need the privileges that setuid gives
    // up. Supplementary groups are dropped so that none of them grants access. An ordinary user
    // skips all this, being bound by modes already.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kChildFailed);
    }
    // The child leaves through _exit, which runs no destructors: a normal return would let its
    // copy of dir clean up the directory the parent still uses, and would carry on with the
    // remaining tests.
    CFileFind find;
    const bool found = find.FindFile(c.path);
    ::_exit(found ? kFound : find.SearchFailed() ? kCannotTell : kNothing);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit status to read, so this has to hold before WEXITSTATUS
  // is used.
  ASSERT_TRUE(WIFEXITED(status));
  // Comparing the words instead of the numbers makes a failure say, for example, "nothing" against
  // "cannot tell".
  EXPECT_STREQ(AnswerName(WEXITSTATUS(status)), AnswerName(c.answer)) << c.path;
}

INSTANTIATE_TEST_SUITE_P(FileFind, SearchThatCannotTellTest, ::testing::ValuesIn(kUnknownCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
