// Every read, write and close of a run made to fail in turn, through the
// FileSyscalls seam of the text-file layer.
//
// A clean run is recorded first: each call, the file it went to and what it
// moved. Then the run is repeated once for each of those calls, with that
// call failing, and every promise of a failed run is checked: the failure
// names the file's full path and its kind, no descriptor and no claim on a
// file is left behind, the status line keeps its text (but after the final
// close), the output holds exactly the bytes that reached it before the
// failure, the input and the keyword file are untouched, and the next run
// works.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "filter/run_command.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"
#include "platform/posix/file_syscalls.h"
#include "platform/message_box.h"
#include "platform/posix/open_file_registry.h"
#include "reference_model.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

enum class Call { kRead, kWrite, kClose };

const char* CallName(Call call) {
  switch (call) {
    case Call::kRead: return "read";
    case Call::kWrite: return "write";
    case Call::kClose: return "close";
  }
  return "?";
}

// How the chosen call fails.
enum class FailureMode {
  kWhole,  // the call moves nothing and fails
  kShort,  // a write puts out half its bytes; the next write to that file fails
};

struct CallRecord {
  Call call;
  std::string path;    // the file the descriptor stood for
  bool afterOutcome;   // the outcome sentence was already on the status line
};

// The recorder behind the seam: it remembers each call, fails the chosen
// one, and keeps the bytes that really reached each file.
struct Recorder {
  std::vector<CallRecord> calls;
  long failAt = -1;  // index of the call to fail, -1 for none
  FailureMode mode = FailureMode::kWhole;
  bool failLaterCloses = false;  // every close after the failure fails too
  bool failed = false;
  std::string failNextWriteTo;  // after a short write
  std::string watchedOutput;
  std::string outputBytes;  // what successful writes put into the output
  bool wroteAfterFailure = false;
  std::string watchedInput;
  std::size_t inputBytesRead = 0;  // by successful reads, before any failure
  const std::vector<std::string>* statuses = nullptr;  // the view's status line
};

Recorder g_recorder;

std::string PathOfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// True when this call is to fail; records it either way.
bool Enter(Call call, int fd) {
  Recorder& r = g_recorder;
  const std::string path = PathOfDescriptor(fd);
  const long index = static_cast<long>(r.calls.size());
  r.calls.push_back(CallRecord{call, path, r.statuses != nullptr && !r.statuses->empty()});
  if (index == r.failAt) {
    r.failed = true;
    return true;
  }
  if (call == Call::kWrite && !r.failNextWriteTo.empty() && path == r.failNextWriteTo) {
    r.failNextWriteTo.clear();
    return true;
  }
  return call == Call::kClose && r.failed && r.failLaterCloses;
}

ssize_t RecordingRead(int fd, void* buffer, size_t count) {
  if (Enter(Call::kRead, fd)) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = ::read(fd, buffer, count);
  if (got > 0 && !g_recorder.failed && PathOfDescriptor(fd) == g_recorder.watchedInput) {
    g_recorder.inputBytesRead += static_cast<std::size_t>(got);
  }
  return got;
}

ssize_t RecordingWrite(int fd, const void* buffer, size_t count) {
  Recorder& r = g_recorder;
  const bool isOutput = PathOfDescriptor(fd) == r.watchedOutput;
  const bool wasFailed = r.failed;
  if (Enter(Call::kWrite, fd)) {
    if (r.mode == FailureMode::kShort && r.failNextWriteTo.empty() && count > 1 && !wasFailed) {
      // Half goes out, as when the disk fills in the middle of a block.
      const ssize_t put = ::write(fd, buffer, count / 2);
      if (put > 0 && isOutput) r.outputBytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(put));
      r.failNextWriteTo = PathOfDescriptor(fd);
      return put;
    }
    errno = ENOSPC;
    return -1;
  }
  const ssize_t put = ::write(fd, buffer, count);
  if (put > 0 && isOutput) {
    if (wasFailed && r.failNextWriteTo.empty()) r.wroteAfterFailure = true;
    r.outputBytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(put));
  }
  return put;
}

int RecordingClose(int fd) {
  const bool fail = Enter(Call::kClose, fd);
  // The descriptor is released whatever the result, as the kernel does.
  const int result = ::close(fd);
  if (fail) {
    errno = EIO;
    return -1;
  }
  return result;
}

int CountOpenDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

bool IsClaimed(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && IsFileOpen(FileIdentity{st.st_dev, st.st_ino});
}

class CollectingView : public RunView {
 public:
  void SetStatusText(std::string_view sentence) override { statuses.emplace_back(sentence); }
  std::string GetKeywordText() override { return box; }

  std::string box;
  std::vector<std::string> statuses;
};

class AlwaysYes : public CMessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view, unsigned) override { return IDYES; }
};

// A log long enough for several blocks of the 64 KiB reads and many of the
// 4096-byte writes: CR LF and LF lines, records with keywords from the box
// and from the file, a line longer than a piece, a lone CR now and then.
std::string MakeLog() {
  std::string log = "thread of a test\r\n";
  for (int i = 0; i < 3000; ++i) {
    log += std::to_string(i) + " 2009/10/18 ID:" + std::to_string(i % 97) + "\r\n";
    log += "post " + std::to_string(i) + (i % 7 == 0 ? " BOXKEY" : "") + (i % 11 == 0 ? " FILEKEY\n" : "\r\n");
    if (i % 50 == 0) log += std::string(1500, 'L') + "\r\n";
    if (i % 13 == 0) log += "a lone\rCR\r\n";
  }
  return log + "last line without a line feed";
}

const char kIni[] = "// keywords of the test\nFILEKEY\n";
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
    m_clean = Record(-1, FailureMode::kWhole, false);
    ASSERT_GT(m_clean.size(), 20u) << "the log should need many calls";
  }
  void TearDown() override {
    g_recorder = Recorder{};
  }

  static constexpr std::size_t kInputPieceLimitForModel = 1000;

  std::string Input() const { return m_dir / "thread.txt"; }
  std::string Output() const { return m_dir / "threadJ.txt"; }
  std::string Ini() const { return m_dir / "kelvane.ini"; }

  // Runs once with the recorder in place and gives its calls. The output is
  // removed first, so every run starts as the first one did.
  std::vector<CallRecord> Record(long failAt, FailureMode mode, bool failLaterCloses) {
    ::unlink(Output().c_str());
    g_recorder = Recorder{};
    g_recorder.failAt = failAt;
    g_recorder.mode = mode;
    g_recorder.failLaterCloses = failLaterCloses;
    g_recorder.watchedOutput = Output();
    g_recorder.watchedInput = Input();
    m_view = CollectingView{};
    m_view.box = kBox;
    g_recorder.statuses = &m_view.statuses;
    m_raised = false;
    {
      ScopedFileSyscalls seam(FileSyscalls{RecordingRead, RecordingWrite, RecordingClose});
      try {
        m_outcome = RunRecordFilter(Input(), m_view, m_yes, DefaultFileSystem());
      } catch (const CFileException& e) {
        m_raised = true;
        m_exception = e;
      }
    }
    return g_recorder.calls;
  }

  // What the output must hold after the given call failed.
  std::string ExpectedOutput(const CallRecord& failed) const {
    switch (failed.call) {
      case Call::kClose:
        // The pass was done; the output is written out as it closes.
        return m_expected;
      case Call::kWrite:
        return g_recorder.outputBytes;
      case Call::kRead: {
        // The records decided from the whole pieces that arrived before the
        // failure; every piece handed to the output reaches it as the output
        // closes.
        const std::string arrived = m_log.substr(0, g_recorder.inputBytesRead);
        const bool inInput = failed.path == Input();
        const std::vector<std::string> pieces =
            inInput ? model::PiecesBeforeReadFailure(arrived, kInputPieceLimitForModel) : std::vector<std::string>{};
        return model::TextModeWritten(model::Join(model::FilterPieces(pieces, m_keywords, false).written));
      }
    }
    return {};
  }

  void ExpectPromisesAfter(const CallRecord& failed, std::size_t index, int descriptorsBefore) {
    SCOPED_TRACE(::testing::Message() << "call " << index << ": " << CallName(failed.call) << " of "
                                      << failed.path);
    ASSERT_TRUE(m_raised) << "the failure must leave the run";
    EXPECT_EQ(m_exception.m_cause,
              failed.call == Call::kRead ? CFileException::generic : CFileException::diskFull);
    EXPECT_EQ(m_exception.m_strFileName, failed.path) << "the full path of the failing file";
    const std::string message = m_exception.GetErrorMessage();
    EXPECT_NE(message.find(failed.path), std::string::npos) << message;
    EXPECT_NE(message.find(failed.call == Call::kRead ? "原因不明" : "ディスクがいっぱい"), std::string::npos)
        << message;

    EXPECT_EQ(CountOpenDescriptors(), descriptorsBefore) << "a descriptor was left open";
    for (const std::string& path : {Input(), Ini(), Output()}) EXPECT_FALSE(IsClaimed(path)) << path;

    // Only the final closes, with the last block the output writes out as
    // it closes, come after the outcome sentence.
    const std::vector<std::string> expectedStatus =
        failed.afterOutcome ? std::vector<std::string>{kStatusFinished} : std::vector<std::string>{};
    EXPECT_EQ(m_view.statuses, expectedStatus);

    const std::string written = ReadFile(Output());
    EXPECT_EQ(written, g_recorder.outputBytes) << "the file holds what reached it, nothing more";
    EXPECT_EQ(written, ExpectedOutput(failed));
    EXPECT_EQ(m_expected.compare(0, written.size(), written), 0) << "the output is a prefix of the whole";
    if (failed.call == Call::kWrite) {
      // What could not be written is dropped, not put out by the close.
      EXPECT_FALSE(g_recorder.wroteAfterFailure) << "bytes after the failure reached the output";
    }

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
};

TEST_F(RunFaultInjectionTest, CleanRunMatchesTheModelAndTouchesEveryFile) {
  EXPECT_FALSE(m_raised);
  EXPECT_EQ(m_outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReadFile(Output()), m_expected);
  // Every file of the run is read or written and closed through the seam.
  EXPECT_TRUE(m_clean.back().afterOutcome);
  EXPECT_FALSE(m_clean.front().afterOutcome);
  for (const std::string& path : {Input(), Ini(), Output()}) {
    int closes = 0;
    for (const CallRecord& c : m_clean) closes += (c.call == Call::kClose && c.path == path) ? 1 : 0;
    EXPECT_EQ(closes, 1) << path;
  }
}

struct FailureCase {
  const char* name;
  FailureMode mode;
  bool failLaterCloses;  // the clean-up closes fail as well; the first failure is reported
};

const FailureCase kFailureCases[] = {
    {"WholeCallFails", FailureMode::kWhole, false},
    {"ShortWriteThenFailure", FailureMode::kShort, false},
    {"CleanUpClosesFailToo", FailureMode::kWhole, true},
};

class EveryCallFailsTest : public RunFaultInjectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EveryCallFailsTest, KeepsEveryPromise) {
  const FailureCase& c = GetParam();
  const int descriptorsBefore = CountOpenDescriptors();
  std::size_t tried = 0;
  for (std::size_t i = 0; i < m_clean.size(); ++i) {
    // A short write only means something for writes.
    if (c.mode == FailureMode::kShort && m_clean[i].call != Call::kWrite) continue;
    Record(static_cast<long>(i), c.mode, c.failLaterCloses);
    ExpectPromisesAfter(m_clean[i], i, descriptorsBefore);
    ++tried;
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(tried, 0u);
  ExpectNextRunWorks(descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryCallFailsTest, ::testing::ValuesIn(kFailureCases),
                         kelvane::testing::CaseName());

}  // namespace
}  // namespace kelvane
