// What a run tells its view besides the status sentence: the reason of each
// early end, and what a run that went on left out, with the numbers a user
// needs to find it. A clean run tells nothing, and no notice changes an
// outcome or a sentence.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "filter/run_command.h"
#include "filter/run_notice.h"
#include "filter/status_text.h"
#include "platform/block_reader.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

// Stands in for the window of a run: it hands out the typed keywords and keeps sentences and
// notices in the order they arrive, so the test can compare whole lists after the run.
class RecordingView : public RunView {
 public:
  void SetStatusText(std::string_view sentence) override { statuses.emplace_back(sentence); }
  std::string GetKeywordText() override { return box; }
  void Notice(const RunNotice& notice) override {
    // This works only because SetStatusText records into the same object: a sentence already
    // stored means the notice came too late. EXPECT lets the run go on, so the notice is still
    // recorded and compared.
    EXPECT_TRUE(statuses.empty()) << "a notice comes before the status sentence";
    notices.push_back(notice);
  }

  std::string box;
  std::vector<std::string> statuses;
  std::vector<RunNotice> notices;
};

// Gives one fixed button for each message box, whatever its text or flags, so a run that asks a
// question gets its answer at once.
class Answer : public MessageBoxOwner {
 public:
  explicit Answer(int answer) : m_answer(answer) {}
  int ShowMessageBox(std::string_view, unsigned) override { return m_answer; }

 private:
  int m_answer;
};

// A title line, then three records, with "spam" only in the second. Its size also serves as the
// expected Ctrl-Z offset in CtrlZInTheInput, so the text can change without touching that check.
const std::string kThread =
    "title\n"
    "1 2009/10/18 ID:aaa\nfirst\n"
    "2 2009/10/18 ID:bbb\nspam\n"
    "3 2009/10/19 ID:ccc\nlast\n";

// n lines of the given length (LF not counted), no header among them.
std::string FlatLines(int n, std::size_t length) {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(length, 'x') + "\n";
  return out;
}

// n header lines of 100 bytes with their LF: a record each.
std::string Headers(int n) {
  std::string out;
  // The prefix is 13 bytes, so 13 + 86 + 1 for the LF makes 100. CtrlZAfterManyBlocks multiplies
  // by that 100, so a change to either part must keep the sum.
  for (int i = 0; i < n; ++i) out += "1 2009/10/18 " + std::string(86, 'h') + "\n";
  return out;
}

// One run in a fresh current folder: the files as the case writes them.
struct NoticeCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string input;  // written as thread.txt unless empty
  // An empty string still writes an empty file; only "-" leaves the keyword file missing.
  std::string ini;    // written as kelvane.ini unless it is "-"
  std::string box;
  // Joined to the run's folder, except ".", which stands for the folder itself.
  std::string dropped = "thread.txt";  // the name handed to the run
  RunOutcome outcome;
  // The exact list in order of arrival; an empty list demands that the run gave no notice.
  std::vector<RunNoticeKind> kinds;
  // Checks of the notices beyond their kinds in the run's folder.
  void (*check)(const std::vector<RunNotice>&, const TempDir& dir) = nullptr;
  // Puts an old threadJ.txt in place and also makes the owner answer IDNO, so such a case is
  // always a refusal to overwrite.
  bool outputExists = false;
  // Puts a folder where the output file would go, so the name is taken by something that cannot be
  // opened as a file.
  bool outputIsFolder = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name on a failure instead of
// the bytes of the struct.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

std::vector<NoticeCase> NoticeCases() {
  using K = RunNoticeKind;
  // The rows are filled by position, so a new field of NoticeCase belongs at the end, with a
  // default, or the rows must change with it. The check functions capture nothing, which lets them
  // convert to the plain function pointer.
  return {
      {"CleanRunTellsNothing", kThread, "spam\n", "", "thread.txt", RunOutcome::kFinished, {}},
      {"MissingInput",
       "",
       "spam\n",
       "",
       "none.txt",
       RunOutcome::kInputNotOpened,
       {K::kInputNotOpened},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "none.txt");
         EXPECT_EQ(n[0].refusal.kind, OpenRefusal::kMissing);
       }},
      {"MissingFolderOnTheWay",
       "",
       "spam\n",
       "",
       "nofolder/none.txt",
       RunOutcome::kInputNotOpened,
       {K::kInputNotOpened},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].refusal.kind, OpenRefusal::kMissing); }},
      {"FolderAsInput",
       "",
       "spam\n",
       "",
       ".",
       RunOutcome::kInputNotOpened,
       {K::kInputNotOpened},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].refusal.kind, OpenRefusal::kFolder); }},
      {"MissingKeywordFileNamesItsFolder",
       kThread,
       "-",
       "",
       "thread.txt",
       RunOutcome::kKeywordFileNotOpened,
       {K::kKeywordFileNotOpened},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "kelvane.ini");
         // The text carries the folder by itself, beside the full path of the file.
         EXPECT_EQ(n[0].text, dir.path());
         EXPECT_EQ(n[0].refusal.kind, OpenRefusal::kMissing);
       }},
      {"KeywordFileDroppedAsInputIsOpenInTheRun",
       kThread,
       "spam\n",
       "",
       "kelvane.ini",
       RunOutcome::kKeywordFileNotOpened,
       {K::kKeywordFileNotOpened},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].refusal.kind, OpenRefusal::kOpenInRun); }},
      {"Utf16Input",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       "spam\n",
       "",
       "thread.txt",
       RunOutcome::kInputIsUtf16,
       {K::kInputIsUtf16}},
      {"DeclinedNamesTheOutput",
       kThread,
       "spam\n",
       "",
       "thread.txt",
       RunOutcome::kOverwriteDeclined,
       {K::kOverwriteDeclined},
       [](const std::vector<RunNotice>& n, const TempDir& dir) { EXPECT_EQ(n[0].path, dir / "threadJ.txt"); },
       true},
      {"OutputFolderIsNotCreated",
       kThread,
       "spam\n",
       "",
       "thread.txt",
       RunOutcome::kOutputNotCreated,
       {K::kOutputNotCreated},
       [](const std::vector<RunNotice>& n, const TempDir& dir) { EXPECT_EQ(n[0].path, dir / "threadJ.txt"); },
       false,
       true},
      {"CtrlZInTheInput",
       kThread + "\x1a" + "after\n",
       "spam\n",
       "",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kTextEndsAtCtrlZ},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "thread.txt");
         // The first number counts the bytes before the Ctrl-Z, which is also its offset from the
         // start of the file.
         EXPECT_EQ(n[0].numbers[0], static_cast<int64_t>(kThread.size()));
         // What is left out includes the Ctrl-Z itself: 1 byte and the 6 of "after\n".
         EXPECT_EQ(n[0].numbers[1], 7);
       }},
      // Far past the first read blocks, with more blocks after it.
      {"CtrlZAfterManyBlocks",
       Headers(8000) + "\x1a" + std::string(2 * kReadBufferSize + 5, 'y'),
       "",
       "",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kTextEndsAtCtrlZ},
       [](const std::vector<RunNotice>& n, const TempDir&) {
         // Each line is a header and starts a new record, so 8000 lines stay clear of the record
         // limit and the run reaches the Ctrl-Z at offset 800000.
         EXPECT_EQ(n[0].numbers[0], 8000 * 100);
         EXPECT_EQ(n[0].numbers[1], static_cast<int64_t>(1 + 2 * kReadBufferSize + 5));
       }},
      {"CtrlZInTheKeywordFile",
       kThread,
       "spam\n\x1a"
       "first\n",
       "",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kTextEndsAtCtrlZ},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "kelvane.ini");
         // "spam\n" is 5 bytes; the Ctrl-Z and "first\n" make the 7 left out.
         EXPECT_EQ(n[0].numbers[0], 5);
         EXPECT_EQ(n[0].numbers[1], 7);
       }},
      // The line that stopped the run: lines taken as runs of the read block,
      // one by one (a row with a CR makes the pass read each piece alone),
      // and lines of several pieces.
      {"RecordLimitLineOfRuns",
       FlatLines(150, 10),
       "",
       "",
       "thread.txt",
       RunOutcome::kRecordLimit,
       {K::kRecordLimit},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "thread.txt");
         EXPECT_EQ(n[0].numbers[0], 101);
         EXPECT_EQ(n[0].numbers[1], 100);
       }},
      {"RecordLimitAfterHeaders",
       "1 2009/10/18\n" + FlatLines(5, 3) + "2 2009/10/18\n" + FlatLines(120, 3),
       "",
       "",
       "thread.txt",
       RunOutcome::kRecordLimit,
       {K::kRecordLimit},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].numbers[0], 107); }},
      {"RecordLimitLineOfPiecesAlone",
       FlatLines(150, 10),
       "a\rb\n",
       "",
       "thread.txt",
       RunOutcome::kRecordLimit,
       {K::kRecordLimit},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].numbers[0], 101); }},
      // Lines of 2500 bytes are three pieces each: piece 101 lies in line 34.
      {"RecordLimitLineOfLongLines",
       FlatLines(60, 2500),
       "",
       "",
       "thread.txt",
       RunOutcome::kRecordLimit,
       {K::kRecordLimit},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].numbers[0], 34); }},
      // Pieces read alone, then lines taken as runs: the 30 pieces of lines
      // 1 to 10, then piece 101 is short line 71, line 81.
      {"RecordLimitLineOfRunsAfterLongLines",
       FlatLines(10, 2500) + FlatLines(150, 10),
       "",
       "",
       "thread.txt",
       RunOutcome::kRecordLimit,
       {K::kRecordLimit},
       [](const std::vector<RunNotice>& n, const TempDir&) { EXPECT_EQ(n[0].numbers[0], 81); }},
      {"TypedKeywordsCut",
       kThread,
       "",
       std::string(197, 'q') + "\r\nspam",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kTypedKeywordsCut},
       [](const std::vector<RunNotice>& n, const TempDir&) {
         // The cut falls between CR and LF: 197 letters and the CR are the 198 bytes kept, and the
         // LF with "spam" adds 5 to give 203 typed. The text of the notice is that lost tail, LF
         // included.
         EXPECT_EQ(n[0].numbers[0], 198);
         EXPECT_EQ(n[0].numbers[1], 203);
         EXPECT_EQ(n[0].text, "\nspam");
       }},
      {"TypedRowsDropped",
       kThread,
       "",
       "spam\r\nx\xF0\x9F\x98\x80\r\n\xFF",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kTypedRowDropped, K::kTypedRowDropped},
       [](const std::vector<RunNotice>& n, const TempDir&) {
         EXPECT_EQ(n[0].text, "x\xF0\x9F\x98\x80");
         // Rows count from 1, and the kept row "spam" is the first. The second number differs
         // between the two dropped rows: 0 for a well-formed four-byte character, 1 for a byte
         // that can never occur in UTF-8.
         EXPECT_EQ(n[0].numbers[0], 2);
         EXPECT_EQ(n[0].numbers[1], 0);
         EXPECT_EQ(n[1].text, "\xFF");
         EXPECT_EQ(n[1].numbers[0], 3);
         EXPECT_EQ(n[1].numbers[1], 1);
       }},
      {"KeywordFileRowDroppedByItsLine",
       kThread,
       "// UTF-8\nspam\n\xF0\x9F\x98\x80\n",
       "",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kKeywordFileRowDropped},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "kelvane.ini");
         // The number is the line in the file, so the comment line counts too: comment 1, "spam"
         // 2, the dropped row 3.
         EXPECT_EQ(n[0].numbers[0], 3);
         EXPECT_EQ(n[0].text, "\xF0\x9F\x98\x80");
       }},
      {"RowsPastTheHundredth",
       kThread,
       "// two box rows come first\n" + FlatLines(100, 4),
       "a\r\nb",
       "thread.txt",
       RunOutcome::kFinished,
       {K::kRowsIgnored},
       [](const std::vector<RunNotice>& n, const TempDir& dir) {
         EXPECT_EQ(n[0].path, dir / "kelvane.ini");
         // Two box rows and 100 file rows make 102, two past the limit of 100. The comment line
         // takes no place, or three would be left out.
         EXPECT_EQ(n[0].numbers[0], 2);
         EXPECT_EQ(n[0].numbers[1], 100);
       }},
  };
}

class RunNoticeTest : public ::testing::TestWithParam<NoticeCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so no file or recorded notice carries over to
  // the next.
  TempDir dir{true};
  RecordingView view;
};

// Lays out the files, makes one run, then compares outcome, notice kinds, notice details and
// status sentences in that order.
TEST_P(RunNoticeTest, TellsWhatTheRunLeftOutOrWhyItEnded) {
  const NoticeCase& c = GetParam();
  if (!c.input.empty()) WriteFile(dir / "thread.txt", c.input);
  if (c.ini != "-") WriteFile(dir / "kelvane.ini", c.ini);
  if (c.outputExists) WriteFile(dir / "threadJ.txt", "old\n");
  if (c.outputIsFolder) std::filesystem::create_directory(dir / "threadJ.txt");
  view.box = c.box;
  Answer owner(c.outputExists ? IDNO : IDYES);
  const std::string dropped = c.dropped == "." ? dir.path() : dir / c.dropped;
  EXPECT_EQ(RunRecordFilter(dropped, view, owner, DefaultFileSystem()), c.outcome);
  std::vector<RunNoticeKind> kinds;
  for (const RunNotice& n : view.notices) kinds.push_back(n.kind);
  // ASSERT, not EXPECT: the checks index the notices directly, so a list of the wrong length must
  // end the test before they run.
  ASSERT_EQ(kinds, c.kinds);
  if (c.check != nullptr) c.check(view.notices, dir);
  // The sentences are those of the outcomes, as ever.
  switch (c.outcome) {
    case RunOutcome::kFinished:
      EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
      break;
    case RunOutcome::kRecordLimit:
      EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusRecordLimit});
      break;
    case RunOutcome::kOverwriteDeclined:
      // Declining is the one outcome here that must leave the status without any sentence.
      EXPECT_EQ(view.statuses, std::vector<std::string>{});
      // The old bytes must survive, which shows that the output was not emptied before the
      // question was answered.
      EXPECT_EQ(ReadFile(dir / "threadJ.txt"), "old\n");
      break;
    default:
      // For the other early ends only the number of sentences is checked, not their wording.
      EXPECT_EQ(view.statuses.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunNoticeTest, ::testing::ValuesIn(NoticeCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kelvane
