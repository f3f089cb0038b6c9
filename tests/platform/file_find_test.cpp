// Tests of the existence check the overwrite question relies on, of the
// byte-wise wildcard match behind it, and of the searches that cannot tell.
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
using kelvane::MatchesWildcard;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

// Text and pattern are C strings, so a row can hold high bytes but not an embedded NUL. The name
// becomes part of the test's name, so it has to be unique in the table and made of letters, digits
// and underscores.
struct WildcardCase {
  const char* name;
  const char* text;
  const char* pattern;
  bool matches;
};

// A failing case is shown by its name.
void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.name; }

// The rows pin a match over the whole text in which '?' takes exactly one byte and '*' any run,
// even an empty one. In star_backtracks, "abcbc" against "a*bc", the star may not settle for the
// empty run: "bc" would match at once but leave "bc" over, so it has to take the first "bc"
// itself. In mississippi the first star takes nothing and the second takes "issi".
const WildcardCase kWildcardCases[] = {
    {"exact", "abc", "abc", true},
    {"prefix_only", "abc", "ab", false},
    {"longer_pattern", "ab", "abc", false},
    {"case_sensitive", "ABC", "abc", false},
    {"star_all", "abc", "*", true},
    {"star_empty_name", "", "*", true},
    {"empty_both", "", "", true},
    {"question_needs_a_byte", "", "?", false},
    {"question_one_byte", "a", "?", true},
    {"question_not_two", "ab", "?", false},
    {"star_inside", "abc", "a*c", true},
    {"star_inside_no_match", "abc", "a*b", false},
    {"star_backtracks", "abcbc", "a*bc", true},
    {"stars_around", "aXbXc", "*X*X*", true},
    {"stars_and_questions", "ab", "*?*?*", true},
    {"stars_and_questions_too_short", "a", "*?*?*", false},
    {"double_star", "abc", "a**c", true},
    {"trailing_star_empty", "abc", "abc*", true},
    {"leading_star_empty", "abc", "*abc", true},
    {"mississippi", "mississippi", "m*iss*ppi", true},
    {"mississippi_no", "mississippi", "m*iss*ppx", false},
    {"star_matches_leading_dot", ".hidden", "*", true},
    {"question_matches_leading_dot", ".hidden", "?hidden", true},
    {"dot_star", ".hidden", ".*", true},
    {"bracket_literal", "a[1]", "a[1]", true},
    {"bracket_is_no_class", "a1", "a[1]", false},
    {"bracket_is_no_class_either", "a1", "a[0-9]", false},
    {"backslash_literal", "a\\b", "a\\b", true},
    {"backslash_escapes_nothing", "a*", "a\\*", false},
    {"backslash_before_question", "a\\b", "a\\?", true},
    {"question_is_one_byte_of_utf8", "\xE3\x81\x86", "?", false},
    {"three_questions_one_utf8_character", "\xE3\x81\x86", "???", true},
    {"high_bytes", "\x83\x41.txt", "\x83?.txt", true},
};

class MatchesWildcardTest : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchesWildcardTest, MatchesOverBytes) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(MatchesWildcard(c.text, c.pattern), c.matches) << '"' << c.text << "\" against \"" << c.pattern << '"';
}

INSTANTIATE_TEST_SUITE_P(FileFind, MatchesWildcardTest, ::testing::ValuesIn(kWildcardCases),
                         [](const auto& p) { return std::string(p.param.name); });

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
    {"star_extension", "*.txt", true},
    {"star_no_match", "*.none", false},
    {"question", "pl?in.txt", true},
    {"question_too_many", "pl??in.txt", false},
    {"star_takes_leading_dot", "*hidden", true},
    {"question_takes_leading_dot", "?hidden", true},
    {"dot_star", ".h*", true},
    {"star_finds_dangling_symlink", "dang*", true},
    {"star_in_subdirectory", "sub/in*", true},
    {"star_in_directory_part_is_a_name", "s*/inner.txt", false},
    {"bracket_name_exact", "a[1].txt", true},
    {"bracket_is_literal_with_star", "a[1]*", true},
    {"bracket_is_no_class", "a[12]*", false},
    {"backslash_name", "back\\slash", true},
    {"backslash_literal_with_star", "back\\*", true},
    {"utf8_name", "\xE3\x81\x86.txt", true},
    {"utf8_question_is_one_byte", "?.txt", false},
    {"utf8_three_questions", "???.txt", true},
    {"case_sensitive", "PLAIN.TXT", false},
};

class FindFileTest : public ::testing::TestWithParam<FindCase> {
 protected:
  // The rows of kFindCases depend on exactly these entries: a new one must not match a pattern
  // whose row expects nothing, such as "*.none" or "?.txt".
  static void Populate(const TempDir& dir) {
    WriteFile(dir / "plain.txt", "p");
    WriteFile(dir / ".hidden", "h");
    WriteFile(dir / "a[1].txt", "b");
    WriteFile(dir / "back\\slash", "s");
    WriteFile(dir / "\xE3\x81\x86.txt", "u");
    ::mkdir((dir / "sub").c_str(), 0755);
    WriteFile(dir / "sub/inner.txt", "i");
    // No entry called "nowhere" is ever made, so following this link fails while the link itself
    // exists.
    EXPECT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    EXPECT_EQ(::symlink("plain.txt", (dir / "link").c_str()), 0);
    // A plain open of a fifo for reading waits for a writer, and there is none here; a search that
    // opened what it found would hang on this entry.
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
  // The folder part here is nothing but the leading '/', and in the next path no name follows it.
  // The pattern relies on the system having a /tmp.
  EXPECT_TRUE(find.FindFile("/tm?"));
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
    {"folder_not_searchable_wildcard", 0600, "locked/*.txt", kCannotTell},
    {"folder_not_readable_exact_name", 0311, "locked/inside.txt", kFound},
    {"folder_not_readable_missing_name", 0311, "locked/other.txt", kNothing},
    {"folder_not_readable_wildcard", 0311, "locked/ins*", kCannotTell},
    {"folder_open_wildcard", 0755, "locked/ins*", kFound},
    {"folder_open_wildcard_no_match", 0755, "locked/*.log", kNothing},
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
