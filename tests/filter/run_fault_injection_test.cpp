// Every call a run makes through its file system made to fail in turn,
// through the fault rig handed to the run as its file system: each read,
// write and close, the search for an existing output and each full path.
//
// A clean run is recorded first: each call, the file it went to and what it
// moved. Then the run is repeated once for each of those calls, with that
// call failing (the n-th call of its kind to its file: the output's writes
// run on a thread of their own, so the order of calls to different files
// varies from run to run, that of one file's calls never), and every
// promise of a failed run is checked: the failure names the file's full path
// and its kind, no descriptor and no claim on a file is left behind, the
// status line keeps its text (every close, and the publish of the output
// with its last block, comes before the outcome sentence), the output's name
// holds what it held before the run (an earlier output, whole, or nothing),
// no temporary file is left in the folder, the bytes that reached the new
// file were a prefix of the whole, the input and the keyword file are
// untouched, and the next run works.
//
// A search or a full path that fails does not end the run. A search that
// cannot tell is taken as a find, so the overwrite question is asked (and
// answered Yes here) where a clean run, whose output is new, asks none; a
// full path that cannot be made leaves the file named as given. Either way
// the run goes on to the end and writes what a clean run writes.
#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fault_file_system.h"
#include "filter/run_command.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/stdio_file.h"
#include "reference_model.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

using kelvane::testing::Fault;
using kelvane::testing::FaultFileSystem;
using kelvane::testing::FileCall;
using kelvane::testing::FileCallInfo;
using kelvane::testing::FileCallName;
using kelvane::testing::IsHeldOpen;
using kelvane::testing::TemporaryFilesIn;

// How the chosen call fails.
enum class FailureMode {
  kWhole,  // the call moves nothing and fails
  kShort,  // a write puts out half its bytes; the next write to that file fails
};

struct CallRecord {
  FileCall call;
  std::string path;     // the file's full path
  std::size_t ordinal;  // calls of this kind to this file before it
  bool afterOutcome;    // the outcome sentence was already on the status line
};

// Held by the status line and by the rule that looks at it, which the
// output's writes call from a thread of their own.
std::mutex g_statusMutex;

int CountOpenDescriptors() {
#ifdef _WIN32
  // On Windows every open file is a handle of the process.
  DWORD handles = 0;
  return ::GetProcessHandleCount(::GetCurrentProcess(), &handles) ? static_cast<int>(handles) : -1;
#else
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
#endif
}

class CollectingView : public RunView {
 public:
  void SetStatusText(std::string_view sentence) override {
    const std::lock_guard<std::mutex> lock(g_statusMutex);
    statuses.emplace_back(sentence);
  }
  std::string GetKeywordText() override { return box; }

  std::string box;
  std::vector<std::string> statuses;
};

class AlwaysYes : public MessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view, unsigned) override {
    ++questions;
    return IDYES;
  }
  int questions = 0;
};

// The calls whose failure ends the run with a CFileException.
bool EndsTheRun(FileCall call) {
  return call == FileCall::kRead || call == FileCall::kWrite || call == FileCall::kClose || call == FileCall::kPublish;
}

// A log long enough for many of the 64 KiB reads and for two full blocks of
// output and part of a third: CR LF and LF lines, records with keywords from
// the box and from the file, a line longer than a piece, a lone CR now and
// then.
std::string MakeLog() {
  std::string log = "thread of a test\r\n";
  for (int i = 0; log.size() < 5 * kWriteBufferSize / 2; ++i) {
    log += std::to_string(i) + " 2009/10/18 ID:" + std::to_string(i % 97) + "\r\n";
    log += "post " + std::to_string(i) + (i % 7 == 0 ? " BOXKEY" : "") + (i % 11 == 0 ? " FILEKEY\n" : "\r\n");
    if (i % 50 == 0) log += std::string(1500, 'L') + "\r\n";
    if (i % 13 == 0) log += "a lone\rCR\r\n";
  }
  return log + "last line without a line feed";
}

const char kIni[] = "// keywords of the test\nFILEKEY\n";
// What an earlier run left under the output's name.
const char kEarlierOutput[] = "an earlier output\r\n2009/10/18 ID:old\r\nits last line\r\n";
const char kBox[] = "BOXKEY";

class RunFaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Input(), m_log);
    WriteFile(Ini(), kIni);
    const std::vector<std::string> keywords = model::TableRows(kBox, kIni);
    m_keywords = keywords;
    m_expected = model::TextModeWritten(
        model::Join(model::FilterPieces(model::Pieces(m_log, kInputPieceLimitForModel), keywords).written));
    m_clean = Record(nullptr, FailureMode::kWhole, false);
    ASSERT_GT(m_clean.size(), 20u) << "the log should need many calls";
  }

  static constexpr std::size_t kInputPieceLimitForModel = 1000;

  std::string Input() const { return m_dir / "thread.txt"; }
  std::string Output() const { return m_dir / "threadJ.txt"; }
  std::string Ini() const { return m_dir / "kelvane.ini"; }

  // Runs once through the rig, failing the call like failing (its kind,
  // file and ordinal; null for none), and gives its calls. The output is
  // put back as it was first (an earlier output, or none), so every run
  // starts alike.
  std::vector<CallRecord> Record(const CallRecord* failing, FailureMode mode, bool failLaterCloses) {
    ::unlink(Output().c_str());
    if (m_withEarlierOutput) WriteFile(Output(), kEarlierOutput);
    m_yes.questions = 0;
    m_view = CollectingView{};
    m_view.box = kBox;
    m_files.Reset();
    m_files.RecordCalls();
    // Reads of 64 KiB at most, so that the input takes many.
    m_files.SetReadChunk(64 * 1024);
    // By the index of each call; the rig numbers and decides one call at a
    // time.
    std::vector<bool> afterOutcome;
    std::vector<std::size_t> ordinals;
    std::map<std::pair<FileCall, std::string>, std::size_t> callsSoFar;
    bool failed = false;
    long failAt = -1;             // the index of the failed call
    std::string failNextWriteTo;  // after a short write
    m_files.SetRule([&](const FileCallInfo& c) {
      {
        const std::lock_guard<std::mutex> lock(g_statusMutex);
        afterOutcome.push_back(!m_view.statuses.empty());
      }
      const std::size_t ordinal = callsSoFar[{c.call, c.path}]++;
      ordinals.push_back(ordinal);
      const bool failedBefore = failed;
      if (failing != nullptr && !failed && c.call == failing->call && c.path == failing->path &&
          ordinal == failing->ordinal) {
        failAt = static_cast<long>(c.index);
        failed = true;
        if (c.call != FileCall::kWrite) return Fault::Fail(EIO);
        if (mode == FailureMode::kShort && c.count > 1) {
          // Half goes out, as when the disk fills in the middle of a block.
          failNextWriteTo = c.path;
          return Fault::Short();
        }
        return Fault::Fail(ENOSPC);
      }
      if (c.call == FileCall::kWrite && !failNextWriteTo.empty() && c.path == failNextWriteTo) {
        failNextWriteTo.clear();
        return Fault::Fail(ENOSPC);
      }
      if (c.call == FileCall::kClose && failedBefore && failLaterCloses) return Fault::Fail(EIO);
      return Fault::Pass();
    });
    m_raised = false;
    try {
      m_outcome = RunRecordFilter(Input(), m_view, m_yes, m_files);
    } catch (const CFileException& e) {
      m_raised = true;
      m_exception = e;
    }
    m_files.SetRule(nullptr);

    // What really reached the files, call by call.
    std::vector<CallRecord> calls;
    m_outputBytes.clear();
    m_wroteAfterFailure = false;
    for (const auto& record : m_files.Calls()) {
      const FileCallInfo& c = record.info;
      calls.push_back(CallRecord{c.call, c.path, ordinals.at(c.index), afterOutcome.at(c.index)});
      const bool beforeFailure = failAt < 0 || static_cast<long>(c.index) < failAt;
      if (c.call == FileCall::kWrite && c.path == Output()) {
        m_outputBytes += record.written;
        if (!beforeFailure && static_cast<long>(c.index) != failAt && record.result.bytes > 0) {
          m_wroteAfterFailure = true;
        }
      }
    }
    return calls;
  }

  void ExpectPromisesAfter(const CallRecord& failed, std::size_t index, int descriptorsBefore) {
    SCOPED_TRACE(::testing::Message() << "call " << index << ": " << FileCallName(failed.call) << " of "
                                      << failed.path);
    ASSERT_TRUE(m_raised) << "the failure must leave the run";
    EXPECT_EQ(m_exception.m_cause, failed.call == FileCall::kRead ? CFileException::generic : CFileException::diskFull);
    EXPECT_EQ(m_exception.m_strFileName, failed.path) << "the full path of the failing file";
    const std::string message = m_exception.GetErrorMessage();
    EXPECT_NE(message.find(failed.path), std::string::npos) << message;
    EXPECT_NE(message.find(failed.call == FileCall::kRead ? kFileErrorGeneric : kFileErrorDiskFull), std::string::npos)
        << message;

    EXPECT_EQ(CountOpenDescriptors(), descriptorsBefore) << "a descriptor was left open";
    EXPECT_EQ(m_files.OpenFiles(), 0) << "a file of the run was not released";
    for (const std::string& path : {Input(), Ini(), Output()}) EXPECT_FALSE(IsHeldOpen(path)) << path;

    // No outcome sentence for a run that failed, however late: the final
    // closes, with the last block the output writes out as it closes, come
    // before it.
    EXPECT_TRUE(m_view.statuses.empty()) << "a failed run reported " << m_view.statuses.front();

    // The name holds what it held before the run; nothing of the new file
    // is left anywhere.
    if (m_withEarlierOutput) {
      EXPECT_EQ(ReadFile(Output()), kEarlierOutput) << "the earlier output was not kept whole";
    } else {
      EXPECT_FALSE(kelvane::testing::Exists(Output())) << "a failed run left an output";
    }
    EXPECT_EQ(TemporaryFilesIn(m_dir.path()), std::vector<std::string>{}) << "a temporary file was left";
    EXPECT_EQ(m_expected.compare(0, m_outputBytes.size(), m_outputBytes), 0)
        << "what reached the new file is no prefix of the whole";
    if (failed.call == FileCall::kWrite) {
      // What could not be written is dropped, not put out by the close.
      EXPECT_FALSE(m_wroteAfterFailure) << "bytes after the failure reached the output";
    }

    EXPECT_EQ(ReadFile(Input()), m_log) << "the input is never changed";
    EXPECT_EQ(ReadFile(Ini()), kIni);
  }

  // After a failed search or full path, which the run outlives.
  void ExpectRunWentOnAfter(const CallRecord& failed, std::size_t index, int descriptorsBefore) {
    SCOPED_TRACE(::testing::Message() << "call " << index << ": " << FileCallName(failed.call) << " of "
                                      << failed.path);
    EXPECT_FALSE(m_raised) << m_exception.GetErrorMessage();
    EXPECT_EQ(m_outcome, RunOutcome::kFinished);
    EXPECT_EQ(m_view.statuses, std::vector<std::string>{kStatusFinished});
    // A new output is asked about only when the search could not tell.
    EXPECT_EQ(m_yes.questions, m_withEarlierOutput || failed.call == FileCall::kFindFile ? 1 : 0);
    EXPECT_EQ(CountOpenDescriptors(), descriptorsBefore) << "a descriptor was left open";
    EXPECT_EQ(m_files.OpenFiles(), 0) << "a file of the run was not released";
    for (const std::string& path : {Input(), Ini(), Output()}) EXPECT_FALSE(IsHeldOpen(path)) << path;
    EXPECT_EQ(ReadFile(Output()), m_expected);
    EXPECT_EQ(TemporaryFilesIn(m_dir.path()), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(Input()), m_log) << "the input is never changed";
    EXPECT_EQ(ReadFile(Ini()), kIni);
  }

  void ExpectNextRunWorks(int descriptorsBefore) {
    CollectingView view;
    view.box = kBox;
    EXPECT_EQ(RunRecordFilter(Input(), view, m_yes, DefaultFileSystem()), RunOutcome::kFinished);
    EXPECT_EQ(view.statuses, std::vector<std::string>{kStatusFinished});
    EXPECT_EQ(ReadFile(Output()), m_expected);
    EXPECT_EQ(CountOpenDescriptors(), descriptorsBefore);
  }

  TempDir m_dir{true};
  std::string m_log = MakeLog();
  std::vector<std::string> m_keywords;
  std::string m_expected;
  std::vector<CallRecord> m_clean;
  CollectingView m_view;
  RunOutcome m_outcome{};
  bool m_raised = false;
  CFileException m_exception{CFileException::generic, ""};

  AlwaysYes m_yes;
  FaultFileSystem m_files;
  std::string m_outputBytes;         // what the output's writes put into its new file
  bool m_wroteAfterFailure = false;  // an output write succeeded after the failed call
  bool m_withEarlierOutput = false;  // each run finds an earlier output to replace
};

TEST_F(RunFaultInjectionTest, CleanRunMatchesTheModelAndTouchesEveryFile) {
  EXPECT_FALSE(m_raised);
  EXPECT_EQ(m_outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReadFile(Output()), m_expected);
  EXPECT_EQ(m_view.statuses, std::vector<std::string>{kStatusFinished});
  EXPECT_EQ(m_yes.questions, 0) << "the output was new";
  // Every file of the run is read or written and closed through the seam,
  // each call before the outcome sentence, so that the sentence speaks for
  // the whole output.
  for (const CallRecord& c : m_clean) EXPECT_FALSE(c.afterOutcome) << FileCallName(c.call) << " of " << c.path;
  const auto count = [&](FileCall call, const std::string& path) {
    int n = 0;
    for (const CallRecord& c : m_clean) n += (c.call == call && c.path == path) ? 1 : 0;
    return n;
  };
  for (const std::string& path : {Input(), Ini()}) EXPECT_EQ(count(FileCall::kClose, path), 1) << path;
  // The output is never closed unpublished: it takes its name once, last.
  EXPECT_EQ(count(FileCall::kClose, Output()), 0);
  EXPECT_EQ(count(FileCall::kPublish, Output()), 1);
  // The output is looked up through the seam, and each file's full path,
  // the keyword file's by the bare name it is opened with, is made there.
  EXPECT_EQ(count(FileCall::kFindFile, Output()), 1);
  for (const std::string& path : {Input(), std::string(kKeywordFileName), Output()}) {
    EXPECT_EQ(count(FileCall::kFullPath, path), 1) << path;
  }
}

struct FailureCase {
  const char* name;
  FailureMode mode;
  bool failLaterCloses;  // the clean-up closes fail as well; the first failure is reported
  bool earlierOutput;    // an earlier output waits to be replaced
};

const FailureCase kFailureCases[] = {
    {"WholeCallFails", FailureMode::kWhole, false, true},
    {"WholeCallFailsOnANewOutput", FailureMode::kWhole, false, false},
    {"ShortWriteThenFailure", FailureMode::kShort, false, true},
    {"CleanUpClosesFailToo", FailureMode::kWhole, true, true},
};

class EveryCallFailsTest : public RunFaultInjectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EveryCallFailsTest, KeepsEveryPromise) {
  const FailureCase& c = GetParam();
  m_withEarlierOutput = c.earlierOutput;
  const int descriptorsBefore = CountOpenDescriptors();
  std::size_t tried = 0;
  std::map<FileCall, std::size_t> triedOfKind;
  for (std::size_t i = 0; i < m_clean.size(); ++i) {
    const FileCall call = m_clean[i].call;
    // A short write only means something for writes, and clean-up closes
    // only after a failure that ends the run.
    if (c.mode == FailureMode::kShort && call != FileCall::kWrite) continue;
    if (c.failLaterCloses && !EndsTheRun(call)) continue;
    Record(&m_clean[i], c.mode, c.failLaterCloses);
    if (EndsTheRun(call)) {
      ExpectPromisesAfter(m_clean[i], i, descriptorsBefore);
    } else {
      ExpectRunWentOnAfter(m_clean[i], i, descriptorsBefore);
    }
    ++tried;
    ++triedOfKind[call];
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(tried, 0u);
  if (c.mode != FailureMode::kShort) {
    // The close of the input and of the keyword file, and the publish of
    // the output.
    EXPECT_EQ(triedOfKind[FileCall::kClose], 2u);
    EXPECT_EQ(triedOfKind[FileCall::kPublish], 1u);
  }
  if (c.mode == FailureMode::kWhole && !c.failLaterCloses) {
    // The search for the output, and the full path of each file.
    EXPECT_EQ(triedOfKind[FileCall::kFindFile], 1u);
    EXPECT_EQ(triedOfKind[FileCall::kFullPath], 3u);
  }
  ExpectNextRunWorks(descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryCallFailsTest, ::testing::ValuesIn(kFailureCases), kelvane::testing::CaseName());

}  // namespace
}  // namespace kelvane
