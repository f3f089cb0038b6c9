#include "filter/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "filter/status_text.h"
#include "platform/block_reader.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/stdio_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::Exists;
using kelvane::testing::FaultFileSystem;
using kelvane::testing::FileCall;
using kelvane::testing::FileCallInfo;
using kelvane::testing::IsHeldOpen;
using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WithCrLf;
using kelvane::testing::WriteFile;

// Stands in for the status line and the keyword box.
class FakeView : public RunView {
 public:
  void SetStatusText(std::string_view sentence) override { statuses.emplace_back(sentence); }
  std::string GetKeywordText() override {
    ++keywordReads;
    if (onKeywordRead) onKeywordRead();
    return box;
  }

  std::string box;
  std::function<void()> onKeywordRead;
  std::vector<std::string> statuses;
  int keywordReads = 0;
};

// Answers the overwrite question from a script and remembers each question.
class FakeOwner : public MessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view text, unsigned style) override {
    if (onQuestion) onQuestion();
    questions.emplace_back(text);
    styles.push_back(style);
    return answer;
  }

  int answer = IDYES;
  std::function<void()> onQuestion;
  std::vector<std::string> questions;
  std::vector<unsigned> styles;
};

bool IsOpenNow(const std::string& path) { return IsHeldOpen(path); }

const std::string kThread =
    "thread title\n"
    "1 2009/10/18 ID:aaa\nfirst post\n"
    "2 2009/10/18 ID:bbb\nspam BOXKEY\n"
    "3 2009/10/19 ID:ccc\nthird FILEKEY\n"
    "4 2009/10/19 ID:ddd\nlast post\n";
const std::string kThreadFiltered =
    "thread title\n"
    "1 2009/10/18 ID:aaa\nfirst post\n"
    "4 2009/10/19 ID:ddd\nlast post\n";

// Every test works in a fresh directory that is also the current one, so
// that "kelvane.ini" is looked up there.
class RunCommandTest : public ::testing::Test {
 protected:
  std::string Input() const { return dir / "thread.txt"; }
  std::string Output() const { return dir / "threadJ.txt"; }
  std::string Ini() const { return dir / "kelvane.ini"; }

  void WriteStandardFiles() {
    WriteFile(Input(), kThread);
    WriteFile(Ini(), "// keywords\nFILEKEY\n");
    view.box = "BOXKEY";
  }

  void ExpectNothingOpen() {
    for (const std::string& path : {Input(), Output(), Ini()}) {
      EXPECT_FALSE(IsOpenNow(path)) << path << " is still held open";
    }
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir{true};
  FakeView view;
  FakeOwner owner;
  // Every run's files go through the rig, which lets them pass unless a test
  // says otherwise.
  FaultFileSystem files;
};

// ---------------------------------------------------------------------------
// Early ends

struct NoInputCase {
  const char* name;
  const char* dropped;  // relative to the test directory; "" drops nothing
  bool makeDirectory;
  bool makeIni;
  // When set, a file under the output's name, never to be asked about.
  const char* existingOutput;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const NoInputCase& c, std::ostream* os) { *os << c.name; }

const NoInputCase kNoInputCases[] = {
    {"NothingDropped", "", false, true, nullptr},
    {"NothingDroppedFileJExists", "", false, true, "J"},
    {"FileGone", "thread.txt", false, true, nullptr},
    {"FileGoneOutputExists", "thread.txt", false, true, "threadJ.txt"},
    {"Directory", "logs", true, true, nullptr},
    {"DirectoryOutputExists", "logs", true, true, "logsJ"},
    {"InputAndIniBothMissing", "thread.txt", false, false, nullptr},
};

class InputNotOpenedTest : public RunCommandTest, public ::testing::WithParamInterface<NoInputCase> {};

TEST_P(InputNotOpenedTest, AsksForAFileAndTouchesNothing) {
  const NoInputCase& c = GetParam();
  if (c.makeDirectory) std::filesystem::create_directory(dir / c.dropped);
  if (c.makeIni) WriteFile(Ini(), "KEY\n");
  view.box = "KEY";
  const std::string dropped = *c.dropped ? dir / c.dropped : std::string();
  if (c.existingOutput) WriteFile(dir / c.existingOutput, "old\n");
  const auto before = Entries();

  EXPECT_EQ(RunRecordFilter(dropped, view, owner, files), RunOutcome::kInputNotOpened);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusDropFile});
  EXPECT_TRUE(owner.questions.empty());
  EXPECT_EQ(view.keywordReads, 0);
  EXPECT_EQ(Entries(), before) << "no output may be created";
  if (c.existingOutput) {
    EXPECT_EQ(ReadFile(dir / c.existingOutput), "old\n");
  }
  ExpectNothingOpen();
}

INSTANTIATE_TEST_SUITE_P(Cases, InputNotOpenedTest, ::testing::ValuesIn(kNoInputCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct NoIniCase {
  const char* name;
  bool outputExists;
};

void PrintTo(const NoIniCase& c, std::ostream* os) { *os << c.name; }

const NoIniCase kNoIniCases[] = {{"NoOutputYet", false}, {"OutputExists", true}};

class KeywordFileNotOpenedTest : public RunCommandTest, public ::testing::WithParamInterface<NoIniCase> {};

TEST_P(KeywordFileNotOpenedTest, EndsBeforeTheOutput) {
  WriteFile(Input(), kThread);
  if (GetParam().outputExists) WriteFile(Output(), "old output\n");
  view.box = "BOXKEY";
  const auto before = Entries();

  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kKeywordFileNotOpened);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusKeywordFileNotOpened});
  EXPECT_TRUE(owner.questions.empty());
  EXPECT_EQ(view.keywordReads, 0);
  EXPECT_EQ(Entries(), before);
  if (GetParam().outputExists) {
    EXPECT_EQ(ReadFile(Output()), "old output\n");
  }
  ExpectNothingOpen();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeywordFileNotOpenedTest, ::testing::ValuesIn(kNoIniCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RunCommandTest, DroppedKeywordFileCannotAlsoBeTheKeywordFile) {
  WriteFile(Ini(), "KEY\n");
  EXPECT_EQ(RunRecordFilter(Ini(), view, owner, files), RunOutcome::kKeywordFileNotOpened);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusKeywordFileNotOpened});
  EXPECT_FALSE(Exists(dir / "kelvaneJ.ini"));
  EXPECT_FALSE(IsOpenNow(Ini()));
}

TEST_F(RunCommandTest, DeclinedOverwriteLeavesOutputAndStatusAlone) {
  WriteStandardFiles();
  const std::string old("old\r\noutput\0bytes", 17);
  WriteFile(Output(), old);
  owner.answer = IDNO;
  bool inputOpen = false;
  bool iniOpen = false;
  owner.onQuestion = [&] {
    inputOpen = IsOpenNow(Input());
    iniOpen = IsOpenNow(Ini());
  };

  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kOverwriteDeclined);
  EXPECT_TRUE(inputOpen) << "the input stays open while the question is shown";
  EXPECT_TRUE(iniOpen) << "so does the keyword file";
  EXPECT_TRUE(view.statuses.empty()) << "the status line keeps what it showed";
  ASSERT_EQ(owner.questions.size(), 1u);
  EXPECT_EQ(owner.questions[0], kQuestionOverwrite);
  EXPECT_EQ(owner.styles[0], unsigned{MB_YESNO | MB_ICONQUESTION});
  EXPECT_EQ(view.keywordReads, 0);
  EXPECT_EQ(ReadFile(Output()), old);
  ExpectNothingOpen();
}

TEST_F(RunCommandTest, NoQuestionWhenOutputIsNew) {
  WriteStandardFiles();
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  EXPECT_TRUE(owner.questions.empty());
}

struct AnswerCase {
  const char* name;
  int answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Only No declines; any other answer lets the run go on.
const AnswerCase kGoOnAnswers[] = {{"Yes", IDYES}, {"Ok", IDOK}, {"Cancel", IDCANCEL}};

class OverwriteAcceptedTest : public RunCommandTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(OverwriteAcceptedTest, ReplacesTheOutput) {
  WriteStandardFiles();
  WriteFile(Output(), std::string(10000, 'o'));
  owner.answer = GetParam().answer;

  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  EXPECT_EQ(owner.questions.size(), 1u);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
  EXPECT_EQ(ReadFile(Output()), WithCrLf(kThreadFiltered));
  ExpectNothingOpen();
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteAcceptedTest, ::testing::ValuesIn(kGoOnAnswers),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The search for the output as the rig lets it go or fails it: a search
// that cannot tell is asked about as if it had found the output, so that an
// existing one is never emptied without the question.
struct SearchCase {
  const char* name;
  bool outputExists;
  bool searchFails;
  int answer;
  bool asked;
  RunOutcome outcome;
  bool outputReplaced;  // the output holds the run's result; otherwise it is as before
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

const SearchCase kSearchCases[] = {
    {"NewOutput", false, false, IDNO, false, RunOutcome::kFinished, true},
    {"ExistingOutputDeclined", true, false, IDNO, true, RunOutcome::kOverwriteDeclined, false},
    {"ExistingOutputAccepted", true, false, IDYES, true, RunOutcome::kFinished, true},
    {"SearchFailsExistingOutputDeclined", true, true, IDNO, true, RunOutcome::kOverwriteDeclined, false},
    {"SearchFailsExistingOutputAccepted", true, true, IDYES, true, RunOutcome::kFinished, true},
    {"SearchFailsNewOutputDeclined", false, true, IDNO, true, RunOutcome::kOverwriteDeclined, false},
    {"SearchFailsNewOutputAccepted", false, true, IDYES, true, RunOutcome::kFinished, true},
};

class OutputSearchTest : public RunCommandTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(OutputSearchTest, AsksUnlessTheSearchSaysNothingIsThere) {
  const SearchCase& c = GetParam();
  WriteStandardFiles();
  const std::string old("old\r\noutput\r\n");
  if (c.outputExists) WriteFile(Output(), old);
  owner.answer = c.answer;
  files.RecordCalls();
  if (c.searchFails) files.FailCalls(FileCall::kFindFile, 0, EIO);

  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), c.outcome);
  EXPECT_EQ(owner.questions.size(), c.asked ? 1u : 0u);
  int searches = 0;
  for (const auto& call : files.Calls()) {
    if (call.info.call != FileCall::kFindFile) continue;
    ++searches;
    EXPECT_EQ(call.info.path, Output());
    EXPECT_EQ(call.found, c.outputExists && !c.searchFails);
    EXPECT_EQ(call.result.osError != 0, c.searchFails);
  }
  EXPECT_EQ(searches, 1) << "the output is looked up once, through the run's file system";
  if (c.outcome == RunOutcome::kOverwriteDeclined) {
    EXPECT_TRUE(view.statuses.empty()) << "the status line keeps what it showed";
    EXPECT_EQ(view.keywordReads, 0);
  } else {
    EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
  }
  if (c.outputReplaced) {
    EXPECT_EQ(ReadFile(Output()), WithCrLf(kThreadFiltered));
  } else if (c.outputExists) {
    EXPECT_EQ(ReadFile(Output()), old) << "an existing output is left as it was";
  } else {
    EXPECT_FALSE(Exists(Output())) << "a declined run creates nothing";
  }
  ExpectNothingOpen();
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSearchTest, ::testing::ValuesIn(kSearchCases), kelvane::testing::CaseName());

TEST_F(RunCommandTest, DirectoryOfTheOutputsNameIsAskedAboutThenFails) {
  WriteStandardFiles();
  std::filesystem::create_directory(Output());
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kOutputNotCreated);
  EXPECT_EQ(owner.questions.size(), 1u);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusOutputNotCreated});
  EXPECT_EQ(view.keywordReads, 0);
  EXPECT_TRUE(std::filesystem::is_directory(Output()));
  ExpectNothingOpen();
}

TEST_F(RunCommandTest, OutputPathThatDoesNotFitCreatesNothing) {
  WriteFile(Ini(), "KEY\n");
  view.box = "KEY";
  // A base name of 255 bytes, the most a name can have, leaves no room for
  // the "J"; a dropped path of 259 bytes gives an output path of 260.
  const std::string longName = dir / std::string(255, 'n');
  std::string deep = dir.path();
  std::filesystem::create_directory(deep += "/" + std::string(120, 'd'));
  ASSERT_LT(deep.size() + 6, 259u) << "the temporary directory's path is too long for this test";
  const std::size_t nameBytes = 259 - deep.size() - 1 - 4;
  const std::string deepName = deep + "/" + std::string(nameBytes, 'f') + ".txt";
  ASSERT_EQ(deepName.size(), 259u);

  // Something already has the deep output's name: looking it up would ask.
  const std::string deepOutput = deep + "/" + std::string(nameBytes, 'f') + "J.txt";
  WriteFile(deepOutput, "old\n");

  for (const std::string& dropped : {longName, deepName}) {
    SCOPED_TRACE(dropped.size());
    WriteFile(dropped, "KEY\n1 2009/10/18\n");
    const auto before = Entries();
    view.statuses.clear();
    owner.questions.clear();
    EXPECT_EQ(RunRecordFilter(dropped, view, owner, files), RunOutcome::kOutputNotCreated);
    EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusOutputNotCreated});
    EXPECT_TRUE(owner.questions.empty());
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), std::filesystem::directory_iterator()),
              dropped == deepName ? 2 : 1);
    EXPECT_EQ(ReadFile(deepOutput), "old\n");
    EXPECT_FALSE(IsOpenNow(dropped));
    EXPECT_FALSE(IsOpenNow(Ini()));
  }
}

TEST_F(RunCommandTest, OutputPathOf259BytesIsMade) {
  WriteFile(Ini(), "");
  std::string deep = dir.path();
  std::filesystem::create_directory(deep += "/" + std::string(120, 'd'));
  ASSERT_LT(deep.size() + 6, 258u) << "the temporary directory's path is too long for this test";
  const std::string name(258 - deep.size() - 1 - 4, 'f');
  const std::string dropped = deep + "/" + name + ".txt";
  const std::string output = deep + "/" + name + "J.txt";
  ASSERT_EQ(output.size(), 259u);
  WriteFile(dropped, "a\n");
  EXPECT_EQ(RunRecordFilter(dropped, view, owner, files), RunOutcome::kFinished);
  EXPECT_EQ(ReadFile(output), "a\r\n");
}

// ---------------------------------------------------------------------------
// Runs that reach the pass

TEST_F(RunCommandTest, FinishedWritesKeptRecordsWithCrLf) {
  WriteStandardFiles();
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
  EXPECT_EQ(ReadFile(Output()), WithCrLf(kThreadFiltered));
  EXPECT_EQ(ReadFile(Input()), kThread) << "the input is only read";
  ExpectNothingOpen();
}

TEST_F(RunCommandTest, RecordLimit) {
  std::string input = "KEY\n";
  for (int i = 0; i < 120; ++i) input += "line " + std::to_string(i) + "\n";
  std::string expected = "KEY\n";
  for (int i = 0; i < 100; ++i) expected += "line " + std::to_string(i) + "\n";
  WriteFile(Input(), input);
  WriteFile(Ini(), "KEY\n");
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kRecordLimit);
  EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusRecordLimit});
  EXPECT_EQ(ReadFile(Output()), WithCrLf(expected));
  ExpectNothingOpen();
}

TEST_F(RunCommandTest, KeywordBoxIsReadOnlyOnceTheOutputIsOpen) {
  WriteStandardFiles();
  bool outputOpen = false;
  bool inputOpen = false;
  view.onKeywordRead = [&] {
    // The output has no name until it is published: the rig counts it.
    outputOpen = files.OpenFiles() == 3;
    inputOpen = IsOpenNow(Input());
  };
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  EXPECT_EQ(view.keywordReads, 1);
  EXPECT_TRUE(outputOpen);
  EXPECT_TRUE(inputOpen);
}

struct KeywordSourceCase {
  const char* name;
  std::string box;
  std::string ini;
  std::string output;
};

void PrintTo(const KeywordSourceCase& c, std::ostream* os) { *os << c.name; }

std::vector<KeywordSourceCase> KeywordSourceCases() {
  // 99 rows in the keyword file ahead of FILEKEY, none of which occurs.
  std::string ini99 = "// filler\n";
  for (int i = 0; i < 99; ++i) ini99 += "#" + std::to_string(i) + "#\n";
  const std::string keptAll = kThread;
  const std::string dropBox =
      "thread title\n1 2009/10/18 ID:aaa\nfirst post\n3 2009/10/19 ID:ccc\nthird FILEKEY\n"
      "4 2009/10/19 ID:ddd\nlast post\n";
  const std::string dropFile =
      "thread title\n1 2009/10/18 ID:aaa\nfirst post\n2 2009/10/18 ID:bbb\nspam BOXKEY\n"
      "4 2009/10/19 ID:ddd\nlast post\n";
  // 192 bytes of rows that occur nowhere (8 of 21 bytes and one of 6, each
  // with its CR LF), so that the next row begins 6 bytes before the cut at
  // byte 198.
  std::string filler;
  for (int i = 0; i < 8; ++i) filler += std::string(21, '#') + "\r\n";
  filler += "######\r\n";
  const std::string fitting = filler + "BOXKEY" + "\r\nFILEKEY";
  // Whole, BOXKEYZZZ would match nothing; cut, it is BOXKEY.
  const std::string straddling = filler + "BOXKEYZZZ";
  const std::string after = filler + "####\r\n" + "BOXKEY";
  return {
      {"BoxAndFile", "BOXKEY", "FILEKEY\n", kThreadFiltered},
      {"BoxOnly", "BOXKEY", "", dropBox},
      {"FileOnly", "", "FILEKEY\n", dropFile},
      {"NeitherKeepsAll", "", "// nothing but comments\n", keptAll},
      {"SpacesOnlyBoxMatchesNothing", "   ", "", keptAll},
      {"SpacesDroppedFromBoxRows", "BOX KEY", "", dropBox},
      {"SpacesKeptInFileRows", "", "BOX KEY\n", keptAll},
      {"EmptyBoxLeavesTheTableToTheFile", "", ini99 + "FILEKEY\n", dropFile},
      {"BoxRowsComeFirst", "BOXKEY", ini99 + "FILEKEY\n", dropBox},
      {"BoxTextBeyond198BytesIgnored", fitting, "", dropBox},
      {"KeywordStraddling198IsCut", straddling, "", dropBox},
      {"KeywordStartingAt198Ignored", after, "", keptAll},
  };
}

class KeywordSourceTest : public RunCommandTest, public ::testing::WithParamInterface<KeywordSourceCase> {};

TEST_P(KeywordSourceTest, DropsRecordsOfTheTablesKeywords) {
  const KeywordSourceCase& c = GetParam();
  WriteFile(Input(), kThread);
  WriteFile(Ini(), c.ini);
  view.box = c.box;
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  EXPECT_EQ(ReadFile(Output()), WithCrLf(c.output));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeywordSourceTest, ::testing::ValuesIn(KeywordSourceCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(RunCommandTest, SecondRunAsksAndDeclineKeepsFirstOutput) {
  WriteStandardFiles();
  ASSERT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  view.statuses.clear();
  owner.answer = IDNO;
  view.box = "";
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kOverwriteDeclined);
  EXPECT_EQ(owner.questions.size(), 1u);
  EXPECT_TRUE(view.statuses.empty());
  EXPECT_EQ(ReadFile(Output()), WithCrLf(kThreadFiltered));
}

// ---------------------------------------------------------------------------
// Read, write and close failures, injected at one file's calls

enum class Which { kInput, kIni, kOutput };

class FileFailureTest : public RunCommandTest {
 protected:
  std::string PathOf(Which which) const {
    switch (which) {
      case Which::kInput:
        return Input();
      case Which::kIni:
        return Ini();
      case Which::kOutput:
        return Output();
    }
    return {};
  }

  // Aims one failure at the given call of a file, after callsBeforeFailure
  // such calls to it have gone through: a read fails with EIO, a write with
  // ENOSPC, a close with EIO. The file is known by its full path; the
  // output's close is its publish, the step that ends it.
  void Aim(FileCall call, const std::string& path, int callsBeforeFailure) {
    files.SetRule([this, call, path, left = callsBeforeFailure](const FileCallInfo& c) mutable {
      const bool sameCall = c.call == call || (call == FileCall::kClose && c.call == FileCall::kPublish);
      if (m_fired || !sameCall || c.path != MakeFullPath(path)) {
        return kelvane::testing::Fault::Pass();
      }
      if (left > 0) {
        --left;
        return kelvane::testing::Fault::Pass();
      }
      m_fired = true;
      return kelvane::testing::Fault::Fail(call == FileCall::kWrite ? ENOSPC : EIO);
    });
  }

  // Runs expecting a CFileException and gives it.
  CFileException RunExpectingFailure() {
    try {
      RunRecordFilter(Input(), view, owner, files);
    } catch (const CFileException& e) {
      return e;
    }
    ADD_FAILURE() << "the run raised nothing";
    return CFileException(CFileException::generic, "");
  }

  // After a failure nothing is held open and the next run works.
  void ExpectCleanAndRunnable() {
    EXPECT_TRUE(m_fired) << "the aimed call never came";
    ExpectNothingOpen();
    view.statuses.clear();
    owner.answer = IDYES;
    EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
    EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
    ExpectNothingOpen();
  }

 private:
  bool m_fired = false;
};

// Records enough for several of the blocks the input is read in and two of
// the blocks the output is written in.
std::string BigThread() {
  std::string input;
  for (int i = 0; input.size() < 2 * kWriteBufferSize; ++i) {
    input += std::to_string(i) + " 2009/10/18 ID:x\nbody " + std::to_string(i) + "\n";
  }
  return input;
}

TEST_F(FileFailureTest, InputReadFailureRaisesGenericWithFullPath) {
  const std::string input = BigThread();
  ASSERT_GT(input.size(), 2 * kReadBufferSize);
  WriteFile(Input(), input);
  WriteFile(Ini(), "");
  // An earlier output, which the failed run must leave whole.
  const std::string earlier = "an earlier output\r\n";
  WriteFile(Output(), earlier);
  owner.answer = IDYES;
  Aim(FileCall::kRead, Input(), 1);  // the first block reads, the second fails
  const CFileException e = RunExpectingFailure();
  EXPECT_EQ(e.m_cause, CFileException::generic);
  EXPECT_EQ(e.m_strFileName, Input());
  EXPECT_TRUE(view.statuses.empty()) << "the status line keeps its text";
  const std::string whole = WithCrLf(input);
  EXPECT_EQ(ReadFile(Output()), earlier) << "the earlier output was not kept whole";
  EXPECT_EQ(Entries().size(), 3u) << "a temporary file was left";
  ExpectCleanAndRunnable();
  EXPECT_EQ(ReadFile(Output()), whole);
}

TEST_F(FileFailureTest, ReadFailureInsideThe101stPieceIsNotTakenForTheRecordLimit) {
  // 120 lines without a header, read 64 KiB at a time: the first read ends
  // inside the 101st piece. The failed read that should finish that piece
  // must raise, not hand on a cut piece that then stops the pass as if all
  // were well.
  std::string input;
  for (int i = 0; i < 120; ++i) input += std::string(654, static_cast<char>('a' + i % 26)) + "\n";
  ASSERT_GT(input.size(), 65536u);
  ASSERT_LT(100u * 655u, 65536u);
  WriteFile(Input(), input);
  WriteFile(Ini(), "");
  files.SetReadChunk(65536);
  Aim(FileCall::kRead, Input(), 1);
  const CFileException e = RunExpectingFailure();
  EXPECT_EQ(e.m_cause, CFileException::generic);
  EXPECT_EQ(e.m_strFileName, Input());
  EXPECT_TRUE(view.statuses.empty()) << "no outcome sentence after a failure";
  ExpectNothingOpen();
  owner.answer = IDYES;
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kRecordLimit) << "the next run, unhindered";
}

TEST_F(FileFailureTest, KeywordFileReadFailureRaisesGenericWithFullPath) {
  WriteStandardFiles();
  Aim(FileCall::kRead, Ini(), 0);
  const CFileException e = RunExpectingFailure();
  EXPECT_EQ(e.m_cause, CFileException::generic);
  EXPECT_EQ(e.m_strFileName, MakeFullPath("kelvane.ini"));
  EXPECT_TRUE(view.statuses.empty());
  EXPECT_FALSE(Exists(Output())) << "a failed run made an output";
  ExpectCleanAndRunnable();
}

TEST_F(FileFailureTest, OutputWriteFailureRaisesDiskFullWithFullPath) {
  const std::string input = BigThread();
  WriteFile(Input(), input);
  WriteFile(Ini(), "");
  // The output is created during the run; aim at it when the box is read,
  // which comes right after the creation.
  view.onKeywordRead = [&] { Aim(FileCall::kWrite, Output(), 0); };
  const CFileException e = RunExpectingFailure();
  EXPECT_EQ(e.m_cause, CFileException::diskFull);
  EXPECT_EQ(e.m_strFileName, Output());
  EXPECT_TRUE(view.statuses.empty());
  EXPECT_FALSE(Exists(Output())) << "a failed run made an output";
  view.onKeywordRead = nullptr;
  ExpectCleanAndRunnable();
  EXPECT_EQ(ReadFile(Output()), WithCrLf(input));
}

class CloseFailureTest : public FileFailureTest, public ::testing::WithParamInterface<Which> {};

// The outcome sentence waits for every close: a failed one leaves the status
// line as it was.
TEST_P(CloseFailureTest, LeavesTheStatusLineAsItWas) {
  WriteStandardFiles();
  const std::string path = PathOf(GetParam());
  view.onKeywordRead = [&] { Aim(FileCall::kClose, path, 0); };
  const CFileException e = RunExpectingFailure();
  EXPECT_EQ(e.m_cause, CFileException::diskFull);
  EXPECT_EQ(e.m_strFileName, GetParam() == Which::kIni ? MakeFullPath("kelvane.ini") : path);
  EXPECT_TRUE(view.statuses.empty());
  // A run that fails publishes nothing, even when the output was whole.
  EXPECT_FALSE(Exists(Output())) << "a failed run made an output";
  EXPECT_EQ(Entries().size(), 2u) << "a temporary file was left";
  view.onKeywordRead = nullptr;
  ExpectCleanAndRunnable();
}

INSTANTIATE_TEST_SUITE_P(EachFile, CloseFailureTest, ::testing::Values(Which::kInput, Which::kIni, Which::kOutput),
                         [](const auto& testInfo) {
                           switch (testInfo.param) {
                             case Which::kInput:
                               return std::string("Input");
                             case Which::kIni:
                               return std::string("KeywordFile");
                             case Which::kOutput:
                               return std::string("Output");
                           }
                           return std::string("Unknown");
                         });

// A full path that cannot be made leaves the file named as it was opened:
// the run goes on, and a later failure names the file that way. The input is
// dropped by a bare name here, so that its name as given is no full path.
struct FullPathCase {
  const char* name;
  Which which;
  bool fullPathFails;
};

void PrintTo(const FullPathCase& c, std::ostream* os) { *os << c.name; }

const FullPathCase kFullPathCases[] = {
    {"Input", Which::kInput, false},                    // named by its full path
    {"InputWithoutFullPath", Which::kInput, true},      // named "thread.txt"
    {"KeywordFile", Which::kIni, false},                // named by its full path
    {"KeywordFileWithoutFullPath", Which::kIni, true},  // named "kelvane.ini"
    {"Output", Which::kOutput, false},                  // named by its full path
    {"OutputWithoutFullPath", Which::kOutput, true},    // named "threadJ.txt"
};

class FullPathFailureTest : public FileFailureTest, public ::testing::WithParamInterface<FullPathCase> {};

TEST_P(FullPathFailureTest, NamesTheFileAsGivenInALaterFailure) {
  const FullPathCase& c = GetParam();
  WriteStandardFiles();
  const char* const asGiven[] = {"thread.txt", kKeywordFileName, "threadJ.txt"};
  const std::string name = asGiven[static_cast<int>(c.which)];
  // The files are opened, and their full paths made, in this order.
  if (c.fullPathFails) files.FailCalls(FileCall::kFullPath, static_cast<std::size_t>(c.which), EIO);
  view.onKeywordRead = [&] { Aim(FileCall::kClose, PathOf(c.which), 0); };
  files.RecordCalls();

  bool raised = false;
  try {
    RunRecordFilter("thread.txt", view, owner, files);
  } catch (const CFileException& e) {
    raised = true;
    EXPECT_EQ(e.m_strFileName, c.fullPathFails ? name : PathOf(c.which));
  }
  EXPECT_TRUE(raised);
  std::vector<std::string> fullPathsAsked;
  for (const auto& call : files.Calls()) {
    if (call.info.call == FileCall::kFullPath) fullPathsAsked.push_back(call.info.path);
  }
  EXPECT_EQ(fullPathsAsked, (std::vector<std::string>(std::begin(asGiven), std::end(asGiven))));
  EXPECT_TRUE(view.statuses.empty());
  bool inputReadToItsEnd = false;
  for (const auto& call : files.Calls()) {
    inputReadToItsEnd |= call.info.call == FileCall::kRead && call.info.path == Input() && call.result.bytes == 0 &&
                         call.result.osError == 0;
  }
  EXPECT_TRUE(inputReadToItsEnd) << "the run went on to its end";
  EXPECT_FALSE(Exists(Output())) << "a failed run made an output";
  view.onKeywordRead = nullptr;
  ExpectCleanAndRunnable();
}

INSTANTIATE_TEST_SUITE_P(EachFile, FullPathFailureTest, ::testing::ValuesIn(kFullPathCases),
                         kelvane::testing::CaseName());

TEST_F(RunCommandTest, ClosesInputThenKeywordFileThenOutput) {
  WriteStandardFiles();
  files.RecordCalls();
  EXPECT_EQ(RunRecordFilter(Input(), view, owner, files), RunOutcome::kFinished);
  std::vector<std::string> closed;
  for (const auto& call : files.Calls()) {
    if (call.info.call == FileCall::kClose) closed.push_back(call.info.path);
    if (call.info.call == FileCall::kPublish) closed.push_back("publish " + call.info.path);
  }
  // The output is published last, once everything else is known.
  EXPECT_EQ(closed, (std::vector<std::string>{Input(), MakeFullPath("kelvane.ini"), "publish " + Output()}));
}

}  // namespace
}  // namespace kelvane
