// Tests of the path split and join, on bytes: the examples the run's output
// name is built from, POSIX and UTF-8 paths, the cuts to 255 bytes, and the
// join's separators.
#include "platform/path_split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kelvane::_makepath;
using kelvane::_splitpath;
using kelvane::kMaxDir;
using kelvane::kMaxDrive;
using kelvane::kMaxExt;
using kelvane::kMaxFname;
using kelvane::kMaxPath;

constexpr char kU[] = "\xE3\x81\x86";          // "う", three bytes
constexpr char kEmoji[] = "\xF0\x9F\x98\x80";  // four bytes
constexpr std::size_t kPartMax = 255;

std::string Bytes(std::size_t count, char c) { return std::string(count, c); }

struct Parts {
  std::string drive, dir, fname, ext;
};

// Split with a sentinel after each output's size, so that a write past the
// end of a part shows.
Parts Split(const std::string& path) {
  char drive[kMaxDrive + 1], dir[kMaxDir + 1], fname[kMaxFname + 1], ext[kMaxExt + 1];
  std::memset(drive, '#', sizeof drive);
  std::memset(dir, '#', sizeof dir);
  std::memset(fname, '#', sizeof fname);
  std::memset(ext, '#', sizeof ext);
  _splitpath(path.c_str(), drive, dir, fname, ext);
  EXPECT_EQ(drive[kMaxDrive], '#');
  EXPECT_EQ(dir[kMaxDir], '#');
  EXPECT_EQ(fname[kMaxFname], '#');
  EXPECT_EQ(ext[kMaxExt], '#');
  return Parts{drive, dir, fname, ext};
}

std::string Make(const char* drive, const char* dir, const char* fname, const char* ext) {
  char path[kMaxPath + 600];
  std::memset(path, '#', sizeof path);
  _makepath(path, drive, dir, fname, ext);
  return path;
}

struct SplitCase {
  const char* name;
  std::string path;
  Parts parts;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

const std::vector<SplitCase>& SplitCases() {
  static const std::vector<SplitCase> cases = {
      {"drive_dotted_dir_and_name", "D:\\a.b\\c.d.txt", {"D:", "\\a.b\\", "c.d", ".txt"}},
      {"dot_only_in_dir", "D:\\x.y\\file", {"D:", "\\x.y\\", "file", ""}},
      {"name_that_is_an_extension", ".cfg", {"", "", "", ".cfg"}},
      {"dropped_windows_path", "D:\\logs\\thread.txt", {"D:", "\\logs\\", "thread", ".txt"}},
      {"posix_path", "/tmp/logs/thread.txt", {"", "/tmp/logs/", "thread", ".txt"}},
      {"posix_no_extension", "/tmp/logs/thread", {"", "/tmp/logs/", "thread", ""}},
      {"posix_dot_only_in_dir", "/tmp/x.y/file", {"", "/tmp/x.y/", "file", ""}},
      {"posix_two_dots", "/tmp/a.tar.gz", {"", "/tmp/", "a.tar", ".gz"}},
      {"posix_hidden_name", "/home/u/.bashrc", {"", "/home/u/", "", ".bashrc"}},
      {"posix_trailing_dot", "/tmp/name.", {"", "/tmp/", "name", "."}},
      {"posix_directory_only", "/tmp/dir/", {"", "/tmp/dir/", "", ""}},
      {"root", "/", {"", "/", "", ""}},
      {"empty", "", {"", "", "", ""}},
      {"bare_name", "thread.txt", {"", "", "thread", ".txt"}},
      {"bare_drive", "x:", {"x:", "", "", ""}},
      {"mixed_separators", "C:/a\\b/c.txt", {"C:", "/a\\b/", "c", ".txt"}},
      {"colon_later_is_no_drive", "/a:b/c.txt", {"", "/a:b/", "c", ".txt"}},
      {"utf8_name", std::string("/tmp/") + kU + ".txt", {"", "/tmp/", kU, ".txt"}},
      {"utf8_everywhere",
       "/tmp/\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x95\xE3\x82\xA1.\xE3\x83\x86",
       {"", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC/", "\xE3\x83\x95\xE3\x82\xA1", ".\xE3\x83\x86"}},
      {"emoji_name", std::string("/tmp/") + kEmoji + "." + kEmoji, {"", "/tmp/", kEmoji, std::string(".") + kEmoji}},
      // Shift-JIS bytes stand alone too: "ア" is 83 41.
      {"shift_jis_name", "/tmp/\x83\x41.txt", {"", "/tmp/", "\x83\x41", ".txt"}},
      // "表" is 95 5C; its second byte counts as a separator, so the name
      // splits there, and the join puts the same bytes back together.
      {"shift_jis_trail_byte_backslash", "/tmp/\x95\x5C\x8E\xA6.txt", {"", "/tmp/\x95\x5C", "\x8E\xA6", ".txt"}},
  };
  return cases;
}

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, GivesTheFourParts) {
  const SplitCase& c = GetParam();
  const Parts got = Split(c.path);
  EXPECT_EQ(got.drive, c.parts.drive);
  EXPECT_EQ(got.dir, c.parts.dir);
  EXPECT_EQ(got.fname, c.parts.fname);
  EXPECT_EQ(got.ext, c.parts.ext);
}

// Nothing is cut in these paths, so the join gives the path back.
TEST_P(SplitPathTest, JoinGivesThePathBack) {
  const SplitCase& c = GetParam();
  const Parts got = Split(c.path);
  EXPECT_EQ(Make(got.drive.c_str(), got.dir.c_str(), got.fname.c_str(), got.ext.c_str()), c.path);
}

INSTANTIATE_TEST_SUITE_P(PathSplit, SplitPathTest, ::testing::ValuesIn(SplitCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SplitPathTest, AnyOutputMayBeNull) {
  const std::string path = "D:\\a.b\\c.d.txt";
  const Parts whole{"D:", "\\a.b\\", "c.d", ".txt"};
  for (int mask = 0; mask < 16; ++mask) {
    SCOPED_TRACE("mask " + std::to_string(mask));
    char drive[kMaxDrive] = "?", dir[kMaxDir] = "?", fname[kMaxFname] = "?", ext[kMaxExt] = "?";
    _splitpath(path.c_str(), (mask & 1) ? drive : nullptr, (mask & 2) ? dir : nullptr, (mask & 4) ? fname : nullptr,
               (mask & 8) ? ext : nullptr);
    EXPECT_STREQ(drive, (mask & 1) ? whole.drive.c_str() : "?");
    EXPECT_STREQ(dir, (mask & 2) ? whole.dir.c_str() : "?");
    EXPECT_STREQ(fname, (mask & 4) ? whole.fname.c_str() : "?");
    EXPECT_STREQ(ext, (mask & 8) ? whole.ext.c_str() : "?");
  }
}

struct CutCase {
  const char* name;
  std::string part;  // as the whole name, directory or extension
  std::string kept;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// Parts longer than 255 bytes are cut, stepping back to the start of a UTF-8
// character that the cut would split.
const std::vector<CutCase>& CutCases() {
  static const std::vector<CutCase> cases = {
      {"exactly_255", Bytes(255, 'a'), Bytes(255, 'a')},
      {"ascii_256", Bytes(256, 'a'), Bytes(255, 'a')},
      {"ascii_300", Bytes(300, 'a'), Bytes(255, 'a')},
      {"three_byte_char_ends_at_255", Bytes(252, 'a') + kU + "b", Bytes(252, 'a') + kU},
      {"cut_after_first_byte_of_three", Bytes(254, 'a') + kU, Bytes(254, 'a')},
      {"cut_after_second_byte_of_three", Bytes(253, 'a') + kU + "b", Bytes(253, 'a')},
      {"lead_byte_just_past_the_cut", Bytes(255, 'a') + kU, Bytes(255, 'a')},
      {"cut_inside_four_bytes", Bytes(252, 'a') + kEmoji, Bytes(252, 'a')},
      {"cut_after_three_of_four", Bytes(253, 'a') + kEmoji, Bytes(253, 'a')},
      {"four_bytes_end_at_255", Bytes(251, 'a') + kEmoji + "b", Bytes(251, 'a') + kEmoji},
      {"all_utf8",
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += kU;
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 85; ++i) s += kU;
         return s;
       }()},
  };
  return cases;
}

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, NameIsCutOnACharacterBoundary) {
  const CutCase& c = GetParam();
  const Parts got = Split("/d/" + c.part + ".txt");
  EXPECT_EQ(got.fname, c.kept);
  EXPECT_LE(got.fname.size(), kPartMax);
  EXPECT_EQ(got.ext, ".txt");
  EXPECT_EQ(got.dir, "/d/");
}

TEST_P(CutTest, DirectoryIsCutOnACharacterBoundary) {
  const CutCase& c = GetParam();
  // The directory's own trailing '/' is part of it, so the case's bytes
  // make up the first 255 bytes and the cut falls among them.
  const Parts got = Split(c.part + "/name.txt");
  const std::string whole = c.part + "/";
  const std::string expected = whole.size() <= kPartMax ? whole : c.kept;
  EXPECT_EQ(got.dir, expected);
  EXPECT_EQ(got.fname, "name");
  EXPECT_EQ(got.ext, ".txt");
}

TEST_P(CutTest, ExtensionIsCutOnACharacterBoundary) {
  const CutCase& c = GetParam();
  // The dot takes the first byte, so the case's bytes are cut one earlier.
  const Parts got = Split("/d/name." + c.part.substr(1));
  const std::string whole = "." + c.part.substr(1);
  EXPECT_LE(got.ext.size(), kPartMax);
  EXPECT_EQ(got.ext, whole.size() <= kPartMax ? whole : "." + c.kept.substr(1));
  EXPECT_EQ(got.fname, "name");
}

INSTANTIATE_TEST_SUITE_P(PathSplit, CutTest, ::testing::ValuesIn(CutCases()),
                         [](const auto& p) { return std::string(p.param.name); });

struct MakeCase {
  const char* name;
  const char* drive;
  const char* dir;
  const char* fname;
  const char* ext;
  std::string path;
};

// A failing case is shown by its name.
void PrintTo(const MakeCase& c, std::ostream* os) { *os << c.name; }

const std::vector<MakeCase>& MakeCases() {
  static const std::string longName = Bytes(400, 'n');
  static const std::vector<MakeCase> cases = {
      {"windows_output", "D:", "\\logs\\", "threadJ", ".txt", "D:\\logs\\threadJ.txt"},
      {"posix_output", "", "/tmp/logs/", "threadJ", ".txt", "/tmp/logs/threadJ.txt"},
      {"dir_without_separator_gets_slash", "", "/tmp/logs", "threadJ", ".txt", "/tmp/logs/threadJ.txt"},
      {"dir_ending_in_backslash_kept", "", "/tmp\\", "a", "", "/tmp\\a"},
      {"root_dir", "", "/", "a", "", "/a"},
      {"ext_without_dot_gets_one", "", "", "a", "txt", "a.txt"},
      {"ext_with_dot", "", "", "a", ".txt", "a.txt"},
      {"ext_only", "", "", "", ".cfg", ".cfg"},
      {"name_before_ext_only_name", "", "", "J", ".cfg", "J.cfg"},
      {"ext_just_a_dot", "", "", "a", ".", "a."},
      {"drive_first_byte_and_colon", "C", "", "a", "", "C:a"},
      {"drive_with_colon", "C:", "\\", "a", "b", "C:\\a.b"},
      {"nulls_are_empty", nullptr, nullptr, "a", nullptr, "a"},
      {"all_null", nullptr, nullptr, nullptr, nullptr, ""},
      {"all_empty", "", "", "", "", ""},
      {"utf8_parts", "", "/tmp/\xE6\x97\xA5", "\xE3\x81\x86J", ".txt", "/tmp/\xE6\x97\xA5/\xE3\x81\x86J.txt"},
      {"no_length_check", "", "/d/", longName.c_str(), ".txt", "/d/" + longName + ".txt"},
  };
  return cases;
}

class MakePathTest : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakePathTest, JoinsTheParts) {
  const MakeCase& c = GetParam();
  EXPECT_EQ(Make(c.drive, c.dir, c.fname, c.ext), c.path);
}

INSTANTIATE_TEST_SUITE_P(PathSplit, MakePathTest, ::testing::ValuesIn(MakeCases()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
