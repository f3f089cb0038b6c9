// Tests of the path split and join, on bytes: the examples the run's output
// name is built from, POSIX and UTF-8 paths, the cuts to 255 as the system
// counts a name, and the join's separators.
#include "platform/path_split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kelvane::_makepath;
using kelvane::_splitpath;
using kelvane::kDirSize;
using kelvane::kDriveSize;
using kelvane::kExtSize;
using kelvane::kFnameSize;
using kelvane::kPathLimit;
using kelvane::PathLimitLength;

constexpr char kU[] = "\xE3\x81\x86";           // "う", three bytes
constexpr char kEmoji[] = "\xF0\x9F\x98\x80";   // four bytes
constexpr char kA[] = "\xE3\x81\x82";           // "あ", two bytes in CP932
constexpr char kHalfwidthA[] = "\xEF\xBD\xB1";  // "ｱ", one byte in CP932
constexpr std::size_t kPartMax = 255;

std::string Bytes(std::size_t count, char c) { return std::string(count, c); }

std::string Repeated(std::size_t count, const char* text) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += text;
  return s;
}

// Whether a part is within its limit as the system counts it.
bool Fits(const std::string& part) { return PathLimitLength(part.data(), part.size()) <= kPartMax; }

struct Parts {
  std::string drive, dir, fname, ext;
};

// Split with a sentinel after each output's size, so that a write past the
// end of a part shows.
Parts Split(const std::string& path) {
  char drive[kDriveSize + 1], dir[kDirSize + 1], fname[kFnameSize + 1], ext[kExtSize + 1];
  std::memset(drive, '#', sizeof drive);
  std::memset(dir, '#', sizeof dir);
  std::memset(fname, '#', sizeof fname);
  std::memset(ext, '#', sizeof ext);
  _splitpath(path.c_str(), drive, dir, fname, ext);
  EXPECT_EQ(drive[kDriveSize], '#');
  EXPECT_EQ(dir[kDirSize], '#');
  EXPECT_EQ(fname[kFnameSize], '#');
  EXPECT_EQ(ext[kExtSize], '#');
  return Parts{drive, dir, fname, ext};
}

std::string Make(const char* drive, const char* dir, const char* fname, const char* ext) {
  char path[kPathLimit + 600];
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
    char drive[kDriveSize] = "?", dir[kDirSize] = "?", fname[kFnameSize] = "?", ext[kExtSize] = "?";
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
  std::string posixKept;
  std::string windowsKept;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const std::string& Kept(const CutCase& c) {
#ifdef _WIN32
  return c.windowsKept;
#else
  return c.posixKept;
#endif
}

// A part is cut where it would pass 255 as the system counts it: bytes on
// POSIX, CP932 bytes on Windows (a kana 2 for its 3 bytes of UTF-8, a
// half-width one 1, a character CP932 lacks 2). The cut keeps whole
// characters; a byte that begins none counts as one of its own. Every part
// begins with a byte of ASCII, for the extension's dot to take its place.
const std::vector<CutCase>& CutCases() {
  static const std::vector<CutCase> cases = {
      {"exactly_255", Bytes(255, 'a'), Bytes(255, 'a'), Bytes(255, 'a')},
      {"ascii_256", Bytes(256, 'a'), Bytes(255, 'a'), Bytes(255, 'a')},
      {"ascii_300", Bytes(300, 'a'), Bytes(255, 'a'), Bytes(255, 'a')},
      {"three_byte_char_ends_at_255", Bytes(252, 'a') + kU + "b", Bytes(252, 'a') + kU, Bytes(252, 'a') + kU + "b"},
      {"cut_after_first_byte_of_three", Bytes(254, 'a') + kU, Bytes(254, 'a'), Bytes(254, 'a')},
      {"cut_after_second_byte_of_three", Bytes(253, 'a') + kU + "b", Bytes(253, 'a'), Bytes(253, 'a') + kU},
      {"lead_byte_just_past_the_cut", Bytes(255, 'a') + kU, Bytes(255, 'a'), Bytes(255, 'a')},
      {"cut_inside_four_bytes", Bytes(252, 'a') + kEmoji, Bytes(252, 'a'), Bytes(252, 'a') + kEmoji},
      {"cut_after_three_of_four", Bytes(253, 'a') + kEmoji, Bytes(253, 'a'), Bytes(253, 'a') + kEmoji},
      {"four_bytes_end_at_255", Bytes(251, 'a') + kEmoji + "b", Bytes(251, 'a') + kEmoji,
       Bytes(251, 'a') + kEmoji + "b"},
      {"all_utf8", "a" + Repeated(100, kU), "a" + Repeated(84, kU), "a" + Repeated(100, kU)},
      // 255 in CP932 exactly, then one kana more.
      {"kana_255_in_cp932", "a" + Repeated(127, kA), "a" + Repeated(84, kA), "a" + Repeated(127, kA)},
      {"kana_257_in_cp932", "a" + Repeated(128, kA), "a" + Repeated(84, kA), "a" + Repeated(127, kA)},
      // The most bytes a part within its limit can have: 3 for each 1.
      {"halfwidth_kana", "a" + Repeated(300, kHalfwidthA), "a" + Repeated(84, kHalfwidthA),
       "a" + Repeated(254, kHalfwidthA)},
      // E3 81 followed by 'x' begins no character: each byte is one.
      {"byte_that_begins_no_character", Bytes(254, 'a') + "\xE3\x81x", Bytes(254, 'a') + "\xE3",
       Bytes(254, 'a') + "\xE3"},
  };
  return cases;
}

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, NameIsCutOnACharacterBoundary) {
  const CutCase& c = GetParam();
  const Parts got = Split("/d/" + c.part + ".txt");
  EXPECT_EQ(got.fname, Kept(c));
  EXPECT_TRUE(Fits(got.fname));
  EXPECT_EQ(got.ext, ".txt");
  EXPECT_EQ(got.dir, "/d/");
}

TEST_P(CutTest, DirectoryIsCutOnACharacterBoundary) {
  const CutCase& c = GetParam();
  // The directory's own trailing '/' is part of it; where the whole does not
  // fit, the cut falls among the case's bytes.
  const Parts got = Split(c.part + "/name.txt");
  const std::string whole = c.part + "/";
  EXPECT_EQ(got.dir, Fits(whole) ? whole : Kept(c));
  EXPECT_EQ(got.fname, "name");
  EXPECT_EQ(got.ext, ".txt");
}

TEST_P(CutTest, ExtensionIsCutOnACharacterBoundary) {
  const CutCase& c = GetParam();
  // The dot takes the place of the first byte.
  const Parts got = Split("/d/name." + c.part.substr(1));
  const std::string whole = "." + c.part.substr(1);
  EXPECT_TRUE(Fits(got.ext));
  EXPECT_EQ(got.ext, Fits(whole) ? whole : "." + Kept(c).substr(1));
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

// A path's length as the system's limits count it: bytes on POSIX; CP932
// bytes on Windows, 2 for a character CP932 lacks, 1 for a byte that is no
// character.
TEST(PathLimitLengthTest, CountsAsTheSystemsLimits) {
  const struct {
    const char* text;
    std::size_t posix;
    std::size_t windows;
  } rows[] = {
      {"", 0, 0},
      {"C:/logs/a.txt", 13, 13},
      {"\xE3\x81\x82", 3, 2},      // あ
      {"\xEF\xBD\xB1", 3, 1},      // half-width ｱ
      {"\xF0\x9F\x98\x80", 4, 2},  // an emoji CP932 lacks
      {"caf\xC3\xA9", 5, 5},       // é, which CP932 lacks
      {"\xCE\xA9", 2, 2},          // Ω
      {"a\xFF"
       "b\xE3\x81",
       5, 5},                                   // bytes that are no character
      {"\xE5\xAE\xA3\xE4\xBC\x9D.txt", 10, 8},  // 宣伝.txt
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
#ifdef _WIN32
    const std::size_t expected = row.windows;
#else
    const std::size_t expected = row.posix;
#endif
    EXPECT_EQ(kelvane::PathLimitLength(row.text, std::strlen(row.text)), expected);
  }
}

}  // namespace
