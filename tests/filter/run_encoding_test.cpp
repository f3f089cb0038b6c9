// Keywords matched in the log's own encoding: a log and a keyword file in
// UTF-8 or in Shift-JIS (CP932), each judged from its start, through the run
// that both dialogs and kelvane-cli call.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "filter/run_command.h"
#include "filter/status_text.h"
#include "platform/ansi_codepage.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/text_encoding.h"
#include "test_files.h"
#include "test_support.h"

namespace kelvane {
namespace {

using namespace std::string_literals;
using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class BoxView : public RunView {
 public:
  void SetStatusText(std::string_view sentence) override { statuses.emplace_back(sentence); }
  std::string GetKeywordText() override { return box; }

  std::string box;
  std::vector<std::string> statuses;
};

class YesOwner : public MessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view, unsigned) override { return IDYES; }
};

// The records of the thread, in UTF-8, each line ending CR LF; every one of
// them but R4 (an emoji) is also text of CP932. R7 holds a '?', which no
// typed character may become, so the common sets leave it out. R8's 人 has
// the lead byte of 宣 (90) and the letter 'l' (6C) as its CP932 bytes; R9
// holds "ab" and an 'l'.
enum Record { R0, R1, R2, R3, R4, R5, R6, R7, R8, R9 };

std::string RecordText(Record r) {
  switch (r) {
    case R0:
      return "スレッド\r\n";
    case R1:
      return "1 2009/10/18 ID:aaa\r\n普通の投稿\r\n";
    case R2:
      return "2 2009/10/18 ID:bbb\r\n宣伝です\r\n";
    case R3:
      return "3 2009/10/19 ID:ccc\r\n広告あり\r\n";
    case R4:
      return "4 2009/10/19 ID:ddd\r\n絵文字\xF0\x9F\x98\x80\r\n";
    case R5:
      return "5 2009/10/20 ID:eee\r\n" + [] {
        std::string a;
        for (int i = 0; i < 35; ++i) a += "あ";
        return a;
      }() + "\r\n";
    case R6:
      return "6 2009/10/20 ID:fff\r\n最後\r\n";
    case R7:
      return "7 2009/10/20 ID:ggg\r\n疑問?\r\n";
    case R8:
      return "8 2009/10/21 ID:hhh\r\n人です\r\n";
    case R9:
      return "9 2009/10/21 ID:iii\r\nlab\r\n";
  }
  return {};
}

// The text of the records in UTF-8, or in CP932.
std::string Thread(const std::vector<Record>& records, TextEncoding encoding) {
  std::string text;
  for (Record r : records) text += RecordText(r);
  return encoding == TextEncoding::kCp932 ? ToAnsiCodePage(text) : text;
}

std::string Sjis(const std::string& utf8) { return ToAnsiCodePage(utf8); }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// n bytes of ASCII lines (each at most 992 bytes with its CR LF, so that a
// line is one piece), no header among them; n >= 2.
std::string Padding(std::size_t n) {
  std::string out;
  while (n - out.size() > 992) out += std::string(990, 'x') + "\r\n";
  out += std::string(n - out.size() - 2, 'x') + "\r\n";
  return out;
}

// A record of ASCII lines that brings the text before it to at least size
// bytes.
std::string PaddingRecord(const std::string& before, std::size_t size) {
  const std::string header = "8 2009/10/21 ID:ppp\r\n";
  return header + Padding(size - before.size() - header.size());
}

// The keyword file's rows that never occur in the thread.
std::string FillerRows(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "#" + std::to_string(i) + "#\n";
  return out;
}

// Box text of n bytes in rows of '#', which occurs nowhere, ending CR LF.
std::string BoxFiller(std::size_t n) { return std::string(n - 2, '#') + "\r\n"; }

struct EncodingCase {
  const char* name;
  std::string log;
  std::string ini;
  std::string box;  // UTF-8, as a front end gives it
  EncodingChoice choice;
  RunOutcome outcome;
  std::string output;  // the output's bytes; empty when none may be made
};

void PrintTo(const EncodingCase* c, std::ostream* os) { *os << c->name; }

constexpr auto kU = TextEncoding::kUtf8;
constexpr auto kS = TextEncoding::kCp932;
constexpr auto kAuto = EncodingChoice::kAuto;
constexpr auto kDone = RunOutcome::kFinished;

std::vector<EncodingCase> EncodingCases() {
  const std::vector<Record> all = {R0, R1, R2, R3, R5, R6};
  const std::vector<Record> allU = {R0, R1, R2, R3, R4, R5, R7, R6};
  const std::string bom(kUtf8Bom);

  // Japanese only after the first 64 KiB: judged CP932.
  const std::string lateHead = "thread\r\n1 2009/10/18 ID:aaa\r\nfirst\r\n";
  const std::string late = lateHead + PaddingRecord(lateHead, kEncodingSampleSize) + Thread({R2, R6}, kU);
  // An invalid byte after the first 64 KiB changes nothing.
  const std::string invalidLateHead = Thread({R0, R1, R2}, kU);
  const std::string invalidLatePad = PaddingRecord(invalidLateHead, kEncodingSampleSize + 10);
  const std::string invalidLate =
      invalidLateHead + invalidLatePad + "9 2009/10/21 ID:zzz\r\n\xFF\r\n" + Thread({R6}, kU);
  // 宣 (3 bytes) cut by the 64 KiB mark, or by the end of a file of 64 KiB.
  const std::string markHead = Thread({R0, R1, R2}, kU) + "9 2009/10/21 ID:zzz\r\n";
  const std::string cutByMark = markHead + Padding(kEncodingSampleSize - 2 - markHead.size()) + "宣";
  const std::string cutByEnd = markHead + Padding(kEncodingSampleSize - 2 - markHead.size()) + "\xE5\xAE";
  const std::string endOfMarkHead = Thread({R0, R1}, kU) + "9 2009/10/21 ID:zzz\r\n";

  // A UTF-8 row CP932 lacks, then 99 rows, then 広告: the dropped row takes
  // no place, so 広告 is the 100th.
  const std::string droppedRowIni = "\xF0\x9F\x98\x80\n" + FillerRows(99) + "広告\n";
  // Behind a BOM, a comment, 99 rows and 広告: the comment takes no place.
  const std::string bomCommentIni = bom + "// keywords, UTF-8\n" + FillerRows(99) + "広告\n";
  // 49 あ in CP932 are 98 bytes; in UTF-8 147, cut to 99: 33 あ, which R5's
  // 35 hold. Whole they would not occur.
  const std::string longRowIni = Sjis(Repeat("あ", 49)) + "\n";
  // A record that a row of 98 '#' matches, and one with 宣's lead byte after
  // them would not.
  const std::string hashes98 = "10 2009/10/22 ID:jjj\r\n" + std::string(98, '#') + "x\r\n" + Thread({R6}, kS);

  return {
      // Shift-JIS files as ever, byte for byte.
      {"Cp932LogCp932IniAndBox", Thread(all, kS), Sjis("広告\n"), "宣伝", kAuto, kDone, Thread({R0, R1, R5, R6}, kS)},
      // An ASCII log is CP932: the emoji cannot occur in it.
      {"AsciiLogIsCp932", std::string("a\r\n1 2009/10/18 ID:x\r\n?\r\n2 2009/10/18 ID:y\r\nz\r\n"), "",
       "\xF0\x9F\x98\x80", kAuto, kDone, "a\r\n1 2009/10/18 ID:x\r\n?\r\n2 2009/10/18 ID:y\r\nz\r\n"},
      // A typed character CP932 lacks drops its row, which then takes no
      // place among the 100: the rows after it still work.
      {"Cp932LogEmojiRowIsDropped", Thread({R0, R1, R7, R2, R6}, kS), "", "x\xF0\x9F\x98\x80\r\n宣伝", kAuto, kDone,
       Thread({R0, R1, R7, R6}, kS)},
      {"Cp932LogHangulRowIsDropped", Thread({R0, R1, R7, R3, R6}, kS), "", "\xED\x95\x9C\r\n広告", kAuto, kDone,
       Thread({R0, R1, R7, R6}, kS)},
      {"Cp932LogInvalidTypedByteDropsItsRow", Thread({R0, R1, R7, R3, R6}, kS), "", "\xFF\r\n広告", kAuto, kDone,
       Thread({R0, R1, R7, R6}, kS)},
      // glibc's converter turns a tag character into nothing: a<U+E0041>b
      // is no "ab".
      {"Cp932LogTagCharacterRowIsDropped", Thread({R0, R1, R9, R6}, kS), "",
       "a\xF3\xA0\x81\x81"
       "b",
       kAuto, kDone, Thread({R0, R1, R9, R6}, kS)},
      {"Utf8LogTagCharacterIsItself", Thread({R0, R1, R9, R6}, kU), "",
       "a\xF3\xA0\x81\x81"
       "b",
       kAuto, kDone, Thread({R0, R1, R9, R6}, kU)},
      // A UTF-8 log: typed and listed keywords in UTF-8.
      {"Utf8LogTypedKanji", Thread(allU, kU), "", "宣伝", kAuto, kDone, Thread({R0, R1, R3, R4, R5, R7, R6}, kU)},
      {"Utf8LogCp932Ini", Thread(allU, kU), Sjis("// 注釈\n広告\n"), "", kAuto, kDone,
       Thread({R0, R1, R2, R4, R5, R7, R6}, kU)},
      {"Utf8LogUtf8Ini", Thread(allU, kU), "広告\n", "", kAuto, kDone, Thread({R0, R1, R2, R4, R5, R7, R6}, kU)},
      {"Utf8LogEmojiMatchesItself", Thread(allU, kU), "", "\xF0\x9F\x98\x80", kAuto, kDone,
       Thread({R0, R1, R2, R3, R5, R7, R6}, kU)},
      {"Utf8LogInvalidTypedByteDropsItsRow", Thread(allU, kU), "", "\xFF\r\n広告", kAuto, kDone,
       Thread({R0, R1, R2, R4, R5, R7, R6}, kU)},
      {"Utf8LogSpacesDropped", Thread(allU, kU), "", "宣 伝", kAuto, kDone, Thread({R0, R1, R3, R4, R5, R7, R6}, kU)},
      {"Utf8LogTypedRowCutTo99Bytes", Thread(allU, kU), "", Repeat("あ", 40), kAuto, kDone,
       Thread({R0, R1, R2, R3, R4, R7, R6}, kU)},
      // The box keeps 198 bytes of its CP932 form: 196 and 宣 fit, 伝 does not.
      {"Utf8LogBoxCutKeepsWholeCharacter", Thread({R0, R1, R2, R6}, kU), "", BoxFiller(196) + "宣伝", kAuto, kDone,
       Thread({R0, R1, R6}, kU)},
      {"Utf8LogBoxCutLeavesOutSplitCharacter", Thread({R0, R1, R2, R6}, kU), "", BoxFiller(197) + "宣伝", kAuto, kDone,
       Thread({R0, R1, R2, R6}, kU)},
      // Cut the same way, a CP932 log leaves 宣 out whole: its lead byte
      // alone would match 人.
      {"Cp932LogBoxCutLeavesOutSplitCharacter", Thread({R0, R1, R2, R8, R6}, kS), "", BoxFiller(197) + "宣伝", kAuto,
       kDone, Thread({R0, R1, R2, R8, R6}, kS)},
      {"Cp932LogBoxCutKeepsWholeCharacter", Thread({R0, R1, R2, R8, R6}, kS), "", BoxFiller(196) + "宣伝", kAuto, kDone,
       Thread({R0, R1, R8, R6}, kS)},
      {"Cp932LogTypedRowsOf98And95Bytes", Thread({R0, R1, R2, R8, R6}, kS), "",
       std::string(98, 'a') + "\r\n" + std::string(95, 'b') + "\r\n宣伝", kAuto, kDone,
       Thread({R0, R1, R2, R8, R6}, kS)},
      // A typed row of 98 bytes and 宣伝 is cut at 99 bytes between
      // characters: its 98 bytes remain, not 宣's lead byte after them.
      {"Cp932LogTypedRowCutBetweenCharacters", Thread({R0, R1}, kS) + hashes98, "", std::string(98, '#') + "宣伝",
       kAuto, kDone, Thread({R0, R1, R6}, kS)},
      // An emoji counts as the one '?' of its CP932 form.
      {"Utf8LogBoxCutCountsEmojiAsOneByte", Thread({R0, R1, R4, R6}, kU), "", BoxFiller(197) + "\xF0\x9F\x98\x80",
       kAuto, kDone, Thread({R0, R1, R6}, kU)},
      {"Utf8LogCp932RowCutTo99Bytes", Thread(allU, kU), longRowIni, "", kAuto, kDone,
       Thread({R0, R1, R2, R3, R4, R7, R6}, kU)},
      // A lone CP932 lead byte (伝's last byte in UTF-8) is no text: it stays.
      {"Utf8LogInvalidCp932RowStaysAsBytes", Thread(allU, kU), "\x9D\n", "", kAuto, kDone,
       Thread({R0, R1, R3, R4, R5, R7, R6}, kU)},
      // A comment line is one in all its pieces: its tail would match R2.
      {"Utf8LogLongUtf8CommentGivesNothing", Thread(allU, kU), "//" + Repeat("あ", 32) + "宣伝\n", "", kAuto, kDone,
       Thread(allU, kU)},
      {"Cp932LogLongCp932CommentGivesNothing", Thread(all, kS), Sjis("//" + Repeat("あ", 48) + "x宣伝\n"), "", kAuto,
       kDone, Thread(all, kS)},
      // A 98-byte row and 人: 人 begins the next piece, and its 'l' is no row.
      {"Cp932LogCp932RowSplitsNoCharacter", Thread({R0, R1, R8, R9, R6}, kS), std::string(98, '#') + Sjis("人\n"), "",
       kAuto, kDone, Thread({R0, R1, R9, R6}, kS)},
      // A UTF-8 row for a CP932 log: the piece holds whole characters.
      {"Cp932LogUtf8RowSplitsNoCharacter", Thread({R0, R1, R2, R8, R6}, kS), std::string(97, '#') + "人\n", "", kAuto,
       kDone, Thread({R0, R1, R2, R6}, kS)},
      // A Shift-JIS log with a UTF-8 kelvane.ini.
      {"Cp932LogUtf8Ini", Thread(all, kS), "広告\n", "", kAuto, kDone, Thread({R0, R1, R2, R5, R6}, kS)},
      {"Cp932LogUtf8IniRowCp932LacksIsDropped", Thread(all, kS), droppedRowIni, "", kAuto, kDone,
       Thread({R0, R1, R2, R5, R6}, kS)},
      {"Utf8LogUtf8IniBomCommentStaysComment", Thread(allU, kU), bomCommentIni, "", kAuto, kDone,
       Thread({R0, R1, R2, R4, R5, R7, R6}, kU)},
      {"Cp932LogUtf8IniBomFirstRow", Thread(all, kS), bom + "広告\n", "", kAuto, kDone,
       Thread({R0, R1, R2, R5, R6}, kS)},
      {"Utf8LogUtf8IniBomFirstRow", Thread(allU, kU), bom + "広告\n", "", kAuto, kDone,
       Thread({R0, R1, R2, R4, R5, R7, R6}, kU)},
      // A BOM makes a log UTF-8 whatever follows, and stays in the output.
      {"BomLogKeepsBom", bom + Thread(allU, kU), "", "宣伝", kAuto, kDone,
       bom + Thread({R0, R1, R3, R4, R5, R7, R6}, kU)},
      {"BomLogWithInvalidBytesIsUtf8", bom + "\xFF\r\n" + Thread({R1, R2, R6}, kU), "", "宣伝", kAuto, kDone,
       bom + "\xFF\r\n" + Thread({R1, R6}, kU)},
      // The first 64 KiB decide.
      {"JapaneseOnlyAfter64KiBIsCp932", late, "", "宣伝", kAuto, kDone, late},
      {"InvalidByteAfter64KiBStaysUtf8", invalidLate, "", "宣伝", kAuto, kDone,
       Thread({R0, R1}, kU) + invalidLatePad + "9 2009/10/21 ID:zzz\r\n\xFF\r\n" + Thread({R6}, kU)},
      {"CharacterCutByTheMarkIsValid", cutByMark + "\r\n" + Thread({R6}, kU), "", "宣伝", kAuto, kDone,
       endOfMarkHead + cutByMark.substr(markHead.size()) + "\r\n" + Thread({R6}, kU)},
      {"CharacterCutByTheEndIsInvalid", cutByEnd, "", "宣伝", kAuto, kDone, cutByEnd},
      {"OverlongIsCp932", Thread({R0, R1, R2}, kU) + "\xC0\xAF\r\n", "", "宣伝", kAuto, kDone,
       Thread({R0, R1, R2}, kU) + "\xC0\xAF\r\n"},
      {"SurrogateIsCp932", Thread({R0, R1, R2}, kU) + "\xED\xA0\x80\r\n", "", "宣伝", kAuto, kDone,
       Thread({R0, R1, R2}, kU) + "\xED\xA0\x80\r\n"},
      {"BeyondU10FFFFIsCp932", Thread({R0, R1, R2}, kU) + "\xF4\x90\x80\x80\r\n", "", "宣伝", kAuto, kDone,
       Thread({R0, R1, R2}, kU) + "\xF4\x90\x80\x80\r\n"},
      // The override takes both files to be in the named encoding.
      {"ForcedUtf8ForAsciiStart", late, "", "宣伝", EncodingChoice::kUtf8, kDone,
       lateHead + PaddingRecord(lateHead, kEncodingSampleSize) + Thread({R6}, kU)},
      // As ever: the typed keyword in CP932, the keyword file's bytes as they are.
      {"ForcedCp932ForUtf8Log", Thread(allU, kU), "広告\n", "宣伝", EncodingChoice::kCp932, kDone,
       Thread({R0, R1, R2, R4, R5, R7, R6}, kU)},
      {"ForcedCp932KeepsBomAsBytes", Thread(all, kS), bom + "広告\n", "", EncodingChoice::kCp932, kDone,
       Thread(all, kS)},
      // UTF-16 is refused before anything else is opened or made.
      {"Utf16LittleEndianLog",
       "\xFF\xFE"
       "a\0\r\0\n\0"s,
       "", "宣伝", kAuto, RunOutcome::kInputIsUtf16, ""},
      {"Utf16BigEndianLog", "\xFE\xFF\0a\0\r\0\n"s, "", "宣伝", kAuto, RunOutcome::kInputIsUtf16, ""},
      {"Utf16Ini", Thread(all, kS), "\xFF\xFE/\0/\0"s, "宣伝", kAuto, RunOutcome::kKeywordFileIsUtf16, ""},
      {"Utf16LogForcedCp932IsBytes",
       "\xFF\xFE"
       "a\r\n",
       "", "", EncodingChoice::kCp932, kDone,
       "\xFF\xFE"
       "a\r\n"},
  };
}

class RunEncodingTest : public ::testing::TestWithParam<const EncodingCase*> {
 protected:
  std::string Input() const { return dir / "thread.txt"; }
  std::string Output() const { return dir / "threadJ.txt"; }
  std::string Ini() const { return dir / "kelvane.ini"; }

  TempDir dir{true};
  BoxView view;
  YesOwner owner;
};

TEST_P(RunEncodingTest, MatchesInTheLogsEncoding) {
  const EncodingCase& c = *GetParam();
  WriteFile(Input(), c.log);
  WriteFile(Ini(), c.ini);
  view.box = c.box;
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, DefaultFileSystem(), c.choice), c.outcome);
  switch (c.outcome) {
    case RunOutcome::kInputIsUtf16:
      EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusDropFile});
      EXPECT_FALSE(Exists(Output()));
      break;
    case RunOutcome::kKeywordFileIsUtf16:
      EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusKeywordFileNotOpened});
      EXPECT_FALSE(Exists(Output()));
      break;
    default:
      EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
      EXPECT_EQ(ReadFile(Output()), c.output);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunEncodingTest, ::testing::ValuesIn(kelvane::testing::RowsOnce<EncodingCases>()),
                         kelvane::testing::CaseName());

// A UTF-16 log is refused without the keyword file: none need exist.
TEST(RunEncodingRefusalTest, Utf16LogNeedsNoKeywordFile) {
  TempDir dir{true};
  WriteFile(dir / "u.txt", std::string("\xFF\xFE"
                                       "a\0",
                                       4));
  BoxView view;
  YesOwner owner;
  EXPECT_EQ(RunRecordFilter(dir / "u.txt", view, owner, DefaultFileSystem()), RunOutcome::kInputIsUtf16);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusDropFile});
  EXPECT_FALSE(Exists(dir / "uJ.txt"));
}

}  // namespace
}  // namespace kelvane
