// kelvane-cli's failure and warning lines, in English as the code writes
// them (the Japanese ones are checked through the program under ja_JP):
// each names its file and its reason, in kelvane's words for its own
// refusals and in the system's for the others.
#include "cli/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "filter/run_notice.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"

namespace kelvane {
namespace {

// An error number that no system takes for a full disk: EIO on POSIX,
// ERROR_ACCESS_DENIED on Windows.
constexpr int kOtherError = 5;

// googletest builds part of each test's name from name, so it must be unique in the list and hold
// only letters, digits and underscores.
struct NoticeTextCase {
  const char* name;
  RunNotice notice;
  std::string text;
};

// googletest finds this by argument-dependent lookup. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const NoticeTextCase& c, std::ostream* os) { *os << c.name; }

// The braces fill RunNotice by position, so a member added or moved there changes what they set.
// osError matters to the expected text only with kSystem; the other refusals are worded by their
// kind.
RunNotice Refused(RunNoticeKind kind, OpenRefusal::Kind refusal, int osError = 0) {
  RunNotice n{kind, "/logs/threadJ.txt", "", {0, 0}, {refusal, osError}, {}};
  return n;
}

std::vector<NoticeTextCase> NoticeTextCases() {
  using K = RunNoticeKind;
  using R = OpenRefusal;
  // The refusal carries error number 2, yet the expected text has no system wording: kMissing
  // alone picks the sentence.
  RunNotice noIni{K::kKeywordFileNotOpened, "/logs/kelvane.ini", "/logs", {0, 0}, {R::kMissing, 2}, {}};
  RunNotice iniUnreadable = noIni;
  // Only the refusal is replaced, so the texts for the unreadable and the untold file may differ
  // in nothing but the reason.
  iniUnreadable.refusal = {R::kSystem, kOtherError};
  RunNotice iniUntold = noIni;
  // A default refusal has no reason to give, so the sentence goes straight from "keyword file" to
  // the semicolon, with no colon left hanging.
  iniUntold.refusal = {};
  RunNotice tooLong{K::kOutputNameDoesNotFit, "/logs/long.txt", "", {0, 0}, {}, {}};
  // The pair reads as 198 bytes kept of 210. The text left out has a CR, an LF and two unprintable
  // bytes, which must come out as escapes so that the warning stays on one line.
  RunNotice cut{K::kTypedKeywordsCut, "", "a\r\nb\x01\xFF", {198, 210}, {}, {}};
  RunNotice ignored{K::kRowsIgnored, "/logs/kelvane.ini", "", {5, 103}, {}, {}};
  // The notice holds a full path, but the expected text names the file without its folder. The
  // last braces give the problem's kind, the whole option line and the word at fault.
  RunNotice badWord{K::kKeywordFileUnreadable,
                    "/logs/kelvane.ini",
                    "",
                    {0, 0},
                    {},
                    {KeywordProblem::Kind::kUnknownOptionWord, "//kelvane: fold bogus", "bogus"}};
  // Sentences of the program's own are spelled out in full, while the system's reasons are fetched
  // through DescribeOsError, because their wording differs between systems.
  return {
      {"OutputIsALink", Refused(K::kOutputNotCreated, R::kLink),
       "/logs/threadJ.txt: cannot create the output file: it is a symbolic link, which is never written through."},
      {"OutputIsReadOnly", Refused(K::kOutputNotCreated, R::kReadOnly),
       "/logs/threadJ.txt: cannot create the output file: it is read-only."},
      {"OutputInUseByAnotherRun", Refused(K::kOutputNotCreated, R::kInUse),
       "/logs/threadJ.txt: cannot create the output file: another run, or another program, is using it."},
      {"OutputOpenInTheRun", Refused(K::kOutputNotCreated, R::kOpenInRun),
       "/logs/threadJ.txt: cannot create the output file: this run has it open already."},
      {"OutputRefusedBySystem", Refused(K::kOutputNotCreated, R::kSystem, kOtherError),
       "/logs/threadJ.txt: cannot create the output file: " + DescribeOsError(kOtherError) + "."},
      {"OutputRefusedUntold", Refused(K::kOutputNotCreated, R::kUntold),
       "/logs/threadJ.txt: cannot create the output file."},
      {"InputNotRegular", Refused(K::kInputNotOpened, R::kNotRegular),
       "/logs/threadJ.txt: cannot open the text file: it is not a regular file."},
      {"InputInUse", Refused(K::kInputNotOpened, R::kInUse),
       "/logs/threadJ.txt: cannot open the text file: another run, or another program, is using it."},
      {"KeywordFileMissing", noIni,
       "kelvane.ini is not in /logs, the current folder, where it is looked for; an empty kelvane.ini there will "
       "do."},
      {"KeywordFileUnreadable", iniUnreadable,
       "/logs/kelvane.ini: cannot open the keyword file: " + DescribeOsError(kOtherError) +
           "; it is looked for in the current folder, /logs, and an empty one will do."},
      {"KeywordFileUntold", iniUntold,
       "/logs/kelvane.ini: cannot open the keyword file; it is looked for in the current folder, /logs, and an empty "
       "one will do."},
      {"OutputNameTooLong", tooLong, "/logs/long.txt: the output file's name would be too long."},
      {"TypedTextShownOnOneLine", cut,
       "warning: the keywords typed are cut at 198 of their 210 bytes in Shift-JIS; left out: "
       "\"a\\r\\nb\\x01\\xFF\""},
      {"RowsIgnored", ignored,
       "warning: /logs/kelvane.ini: the keyword table holds 100 rows; the 5 rows from line 103 on are ignored."},
      // An option line's problem reaches the terminal through the same notices.
      {"OptionLineWithAnUnknownWord", badWord,
       "kelvane.ini: the option line \"//kelvane: fold bogus\" has an unknown word: bogus"},
  };
}

class NoticeTextTest : public ::testing::TestWithParam<NoticeTextCase> {};

TEST_P(NoticeTextTest, NamesTheFileAndTheReason) { EXPECT_EQ(NoticeText(GetParam().notice), GetParam().text); }

// ValuesIn copies the vector, so the temporary may go at once. The lambda names each test after
// its case, as in Cases/NoticeTextTest.NamesTheFileAndTheReason/OutputIsALink.
INSTANTIATE_TEST_SUITE_P(Cases, NoticeTextTest, ::testing::ValuesIn(NoticeTextCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct FailureCase {
  const char* name;
  CFileException::Cause cause;
  int osError;
  std::string text;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailureCase> FailureCases() {
  // The number for a full disk differs between systems, so it is asked for instead of written
  // down.
  const int full = OsErrorOfFullDisk();
  // The first two cases share the cause diskFull and differ only in the error number, which proves
  // that the number, not the cause, decides whether the disk is called full. Number 0 stands for
  // no known reason and must give the general sentence.
  return {
      {"FullDisk", CFileException::diskFull, full,
       "/logs/tJ.txt: the disk became full while writing. (" + DescribeOsError(full) + ")"},
      // Any other reason of a write or close is the system's own.
      {"WriteFailsForAnotherReason", CFileException::diskFull, kOtherError,
       "/logs/tJ.txt: the file could not be written: " + DescribeOsError(kOtherError) + "."},
      {"ReadFails", CFileException::generic, kOtherError,
       "/logs/tJ.txt: the file could not be read: " + DescribeOsError(kOtherError) + "."},
      {"ReadFailsUntold", CFileException::generic, 0,
       "/logs/tJ.txt: an unidentified error occurred while accessing the file."},
  };
}

class FileFailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FileFailureTextTest, WordsTheFailureByItsErrorNumber) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(FileFailureText(CFileException(c.cause, "/logs/tJ.txt", c.osError)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFailureTextTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(FullDiskError, TakesOnlyAFullDisk) {
  EXPECT_TRUE(IsFullDiskError(OsErrorOfFullDisk()));
  EXPECT_FALSE(IsFullDiskError(kOtherError));
  // Zero means no error number was given, and must not pass for a full disk.
  EXPECT_FALSE(IsFullDiskError(0));
}

// A catalog as msgfmt writes it: the header, then "a" -> "b" and "abc" ->
// "xyz", originals sorted.
std::string SmallCatalog() {
  // Gives the four bytes of v, lowest first, whatever the byte order of the machine: 28 becomes 1C
  // 00 00 00. The shift binds tighter than the mask, so each round moves one byte down and then
  // cuts it out.
  const auto word = [](uint32_t v) {
    std::string w;
    for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i) & 0xFF);
    return w;
  };
  // The format wants the originals in byte order, so a new entry must go in its sorted place. The
  // empty original is the header's.
  const std::vector<std::pair<std::string, std::string>> entries = {{"", "header"}, {"a", "b"}, {"abc", "xyz"}};
  const uint32_t n = static_cast<uint32_t>(entries.size());
  // The header is seven words of four bytes, so the first table starts at 28. Each table has 8
  // bytes an entry: with three entries the translations' table starts at 52 and the strings at 76.
  const uint32_t originals = 28;
  const uint32_t translations = originals + 8 * n;
  uint32_t at = translations + 8 * n;
  std::string tables;
  std::string strings;
  for (const auto& e : entries) {
    // An entry is a length without the NUL and an offset from the start of the catalog. The offset
    // is taken before the string is appended: "a" lies at 77, after the header's lone NUL, and
    // "abc" at 79.
    tables += word(static_cast<uint32_t>(e.first.size())) + word(at + static_cast<uint32_t>(strings.size()));
    strings += e.first + '\0';
  }
  // The translations go on in the same string area, after the 7 bytes of the originals: "header"
  // is at 83, "b" at 90 and "xyz" at 92, which makes 96 bytes in all.
  for (const auto& e : entries) {
    tables += word(static_cast<uint32_t>(e.second.size())) + word(at + static_cast<uint32_t>(strings.size()));
    strings += e.second + '\0';
  }
  // The last two zeros are the size and offset of the hash table, which this catalog does without.
  return word(0x950412de) + word(0) + word(n) + word(originals) + word(translations) + word(0) + word(0) + tables +
         strings;
}

TEST(FindInCatalog, FindsExactlyTheMessage) {
  const std::string catalog = SmallCatalog();
  EXPECT_STREQ(FindInCatalog(catalog.data(), catalog.size(), "a"), "b");
  EXPECT_STREQ(FindInCatalog(catalog.data(), catalog.size(), "abc"), "xyz");
  // "ab" is longer than "a" and a prefix of "abc", so a comparison that stops at the shorter
  // length would wrongly find one of them.
  EXPECT_EQ(FindInCatalog(catalog.data(), catalog.size(), "ab"), nullptr);
  EXPECT_EQ(FindInCatalog(catalog.data(), catalog.size(), "none"), nullptr);
  // A catalog cut short, or of other bytes, finds nothing and reads nothing
  // past its end.
  for (std::size_t size = 0; size < catalog.size(); ++size) {
    // A copy of its own, so that the bytes after the cut are not simply the rest of the whole
    // catalog.
    const std::string cut = catalog.substr(0, size);
    const char* found = FindInCatalog(cut.data(), cut.size(), "abc");
    if (found != nullptr) {
      // The NUL after "xyz" must lie inside the cut too. In the whole catalog it is at 95, so a
      // pointer to "xyz" fails here for every size the loop tries.
      EXPECT_LT(static_cast<std::size_t>(found - cut.data()) + 3, size);
    }
  }
  // These 30 bytes are more than the 28 of a header, so the refusal must come from what they hold
  // and not from their length.
  EXPECT_EQ(FindInCatalog("not a catalog at all, but long", 30, "a"), nullptr);
}

}  // namespace
}  // namespace kelvane
