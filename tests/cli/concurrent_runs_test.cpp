// Runs in several processes at once on the files of one folder. A file open
// for writing in one run cannot be opened by any other; one open for reading
// can be read by others but not opened for writing; a refused open fails
// with the sentence of any file in use and changes nothing; a file is free
// again once the run that held it has ended or died.
//
// What the other process holds is made certain by tests/cli/held_run.cpp,
// which takes its files as a run does and halts until it is told to go on:
// no test here depends on how fast anything runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "fault_file_system.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "reference_model.h"
#include "test_support.h"
#include "thread_sample.h"

namespace kelvane {
namespace {

using kelvane::testing::CliChild;
using kelvane::testing::CliRun;
using kelvane::testing::CliRunOptions;
using kelvane::testing::Exists;
using kelvane::testing::NumberedThread;
using kelvane::testing::ReadFile;
using kelvane::testing::Snapshot;
using kelvane::testing::WriteFile;

const std::string kFinished = std::string(kStatusFinished) + "\n";
const std::string kDropFile = std::string(kStatusDropFile) + "\n";
const std::string kIniNotOpened = std::string(kStatusKeywordFileNotOpened) + "\n";
const std::string kOutputNotOpened = std::string(kStatusOutputNotCreated) + "\n";

const std::string kIni = "// keywords\r\nfoo\r\n";

// What a run with the keyword typed makes of log.
std::string Filtered(const std::string& log, const std::string& keyword) {
  return model::RunOutput(log, keyword, kIni);
}

// tests/cli/held_run.cpp in a child process, started in a directory with
// its arguments; see there for what each holds.
class HeldProcess {
 public:
  HeldProcess(const std::string& directory, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> argStrings{KELVANE_HELD_RUN_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 || ::chdir(directory.c_str()) != 0) {
        ::_exit(127);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_go = in[1];
    m_out = out[0];
    m_held = ReadLine() == "held";
  }
  ~HeldProcess() {
    if (m_pid > 0) Kill();
    if (m_out >= 0) ::close(m_out);
  }
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;

  // True once the helper holds its files.
  bool held() const { return m_held; }

  // Lets the helper finish; gives the line it ends with (a run's status
  // sentence), empty unless it exited 0.
  std::string Finish() {
    const Ending ending = FinishAll();
    return ending.exitCode == 0 && !ending.lines.empty() ? ending.lines.front() : std::string();
  }

  // Every line the helper ends with, and its exit status.
  struct Ending {
    std::vector<std::string> lines;
    int exitCode;
  };
  Ending FinishAll() {
    const char go = 'g';
    (void)!::write(m_go, &go, 1);
    ::close(m_go);
    Ending ending;
    for (std::string line; ReadLine(line);) ending.lines.push_back(line);
    ending.exitCode = Wait();
    return ending;
  }

  void Kill() { Signal(SIGKILL); }

  // Sends the signal and waits for the helper's end; gives the signal that
  // ended it, or -1 when it exited.
  int Signal(int signal) {
    ::kill(m_pid, signal);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    ::close(m_go);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }

 private:
  std::string ReadLine() {
    std::string line;
    ReadLine(line);
    return line;
  }

  // False at the end of the output before any byte of a line.
  bool ReadLine(std::string& line) {
    line.clear();
    char c;
    for (;;) {
      const ssize_t got = ::read(m_out, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return !line.empty();
      if (c == '\n') return true;
      line += c;
    }
  }

  int Wait() {
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t m_pid = -1;
  int m_go = -1;
  int m_out = -1;
  bool m_held = false;
};

class ConcurrentRunsTest : public kelvane::testing::CliFixture {
 protected:
  void SetUp() override {
    WriteFile(Path("thread.txt"), m_thread);
    WriteFile(Path("kelvane.ini"), kIni);
  }

  const std::string m_thread = NumberedThread(300, "t");
};

// One process holds files as the first column says, then a kelvane-cli run
// with -y goes on input with keyword beside it.
struct BesideCase {
  const char* name;
  std::vector<std::string> holder;
  const char* input;
  const char* keyword;
  const std::string& sentence;
  const char* madeOutput;  // the output the second run makes, or null when refused
};

const BesideCase kBesideCases[] = {
    // Two runs on one input with different keywords.
    {"run_writing_the_output", {"run", "thread.txt", "spam"}, "thread.txt", "eggs", kOutputNotOpened, nullptr},
    {"run_writing_the_input", {"run", "thread.txt", "spam"}, "threadJ.txt", "eggs", kDropFile, nullptr},
    {"run_reading_the_output", {"run", "threadJ.txt", "spam"}, "thread.txt", "eggs", kOutputNotOpened, nullptr},
    {"run_on_another_input", {"run", "other.txt", "spam"}, "thread.txt", "eggs", kFinished, "threadJ.txt"},
    {"reader_of_the_input", {"read", "thread.txt"}, "thread.txt", "eggs", kFinished, "threadJ.txt"},
    {"reader_of_the_keyword_file", {"read", "kelvane.ini"}, "thread.txt", "eggs", kFinished, "threadJ.txt"},
    {"writer_of_the_input", {"write", "thread.txt"}, "thread.txt", "eggs", kDropFile, nullptr},
    {"writer_of_the_keyword_file", {"write", "kelvane.ini"}, "thread.txt", "eggs", kIniNotOpened, nullptr},
    {"writer_of_the_output", {"write", "threadJ.txt"}, "thread.txt", "eggs", kOutputNotOpened, nullptr},
};

void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

class BesideTest : public ConcurrentRunsTest, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(BesideTest, SecondRunIsRefusedOrUnhindered) {
  const BesideCase& c = GetParam();
  const std::string other = NumberedThread(200, "o");
  const std::string earlierOutput = NumberedThread(100, "j");
  WriteFile(Path("other.txt"), other);
  WriteFile(Path("threadJ.txt"), earlierOutput);

  HeldProcess holder(m_dir.path(), c.holder);
  ASSERT_TRUE(holder.held());
  const auto before = Snapshot(m_dir.path());
  const CliRun second = Run({"-y", "-k", c.keyword, c.input});
  ExpectEnded(second);
  EXPECT_EQ(second.out, c.sentence);
  EXPECT_EQ(second.exitCode, c.madeOutput != nullptr ? 0 : 1);
  if (c.madeOutput != nullptr) {
    EXPECT_EQ(second.err, "");
  } else {
    // The refused run names the file the first one holds, and why.
    EXPECT_NE(second.err.find("another run, or another program, is using it"), std::string::npos) << second.err;
  }
  if (c.madeOutput == nullptr) {
    ExpectOnlyChanged(before, {});
  } else {
    ExpectOnlyChanged(before, {std::string("/") + c.madeOutput});
    EXPECT_EQ(ReadFile(Path(c.madeOutput)), Filtered(ReadFile(Path(c.input)), c.keyword));
  }

  // The first one finishes as if it had been alone.
  const std::string last = holder.Finish();
  if (c.holder[0] != "run") {
    EXPECT_EQ(last, "closed");
    return;
  }
  EXPECT_EQ(last, kStatusFinished);
  const std::string heldInput = c.holder[1];
  const std::string heldOutput = model::OutputPath(heldInput);
  const std::string heldLog = heldInput == "thread.txt" ? m_thread : heldInput == "other.txt" ? other : earlierOutput;
  EXPECT_EQ(ReadFile(Path(heldOutput)), Filtered(heldLog, c.holder[2]));
}

INSTANTIATE_TEST_SUITE_P(Holders, BesideTest, ::testing::ValuesIn(kBesideCases), kelvane::testing::CaseName());

// The output is refused while the run writing it lives, and free once that
// run has ended or been killed.
struct EndCase {
  const char* name;
  bool killed;
};

const EndCase kEndCases[] = {
    {"ended", false},
    {"killed", true},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunEndTest : public ConcurrentRunsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEndTest, OutputIsFreeOnceTheRunIsGone) {
  {
    HeldProcess first(m_dir.path(), {"run", "thread.txt", "spam"});
    ASSERT_TRUE(first.held());
    const CliRun refused = Run({"-y", "-k", "eggs", "thread.txt"});
    ExpectEnded(refused);
    ASSERT_EQ(refused.out, kOutputNotOpened);
    if (GetParam().killed) {
      first.Kill();
    } else {
      ASSERT_EQ(first.Finish(), kStatusFinished);
    }
  }
  const CliRun next = Run({"-y", "-k", "eggs", "thread.txt"});
  ExpectEnded(next);
  EXPECT_EQ(next.out, kFinished);
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), Filtered(m_thread, "eggs"));
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest, ::testing::ValuesIn(kEndCases), kelvane::testing::CaseName());

// Eight runs at once in one folder, each on its own input, all reading the
// one kelvane.ini, which another process holds open for reading meanwhile.
TEST_F(ConcurrentRunsTest, EightRunsShareTheKeywordFile) {
  constexpr int kRuns = 8;
  static const char* const kKeywords[] = {"spam", "eggs", "ham"};
  std::vector<std::string> logs;
  for (int i = 0; i < kRuns; ++i) {
    logs.push_back(NumberedThread(100 + 10 * i, "r" + std::to_string(i)));
    WriteFile(Path("in" + std::to_string(i) + ".txt"), logs.back());
  }
  HeldProcess reader(m_dir.path(), {"read", "kelvane.ini"});
  ASSERT_TRUE(reader.held());

  std::vector<CliChild> children;
  for (int i = 0; i < kRuns; ++i) {
    CliRunOptions options;
    options.directory = m_dir.path();
    options.args = {"-y", "-k", kKeywords[i % 3], "in" + std::to_string(i) + ".txt"};
    children.push_back(kelvane::testing::StartCli(options));
  }
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const CliRun run = kelvane::testing::WaitCli(children[i]);
    ExpectEnded(run);
    EXPECT_EQ(run.out, kFinished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(Path("in" + std::to_string(i) + "J.txt")), Filtered(logs[i], kKeywords[i % 3]));
  }
  EXPECT_EQ(reader.Finish(), "closed");
}

// Another process changes the output's folder or its earlier output while a
// run writes the new one, which has no name yet. Only an output whose folder
// is gone is lost: the run reports that as a failure to write it, and its
// status line keeps the drop's sentence. Otherwise the new output takes its
// name, and what was done to the earlier one stays done.
struct LostNameCase {
  const char* name;
  void (*change)(const std::string& folder);  // the run's folder
  bool lost;                                  // the new output cannot take its name
  const char* earlierKeptAs;                  // where the earlier output is found afterwards (in the test's
                                              // folder); null for nowhere
};

void PrintTo(const LostNameCase& c, std::ostream* os) { *os << c.name; }

const LostNameCase kLostNameCases[] = {
    {"FolderRemoved", [](const std::string& folder) { std::filesystem::remove_all(folder); }, true, nullptr},
    {"FolderRenamed", [](const std::string& folder) { std::filesystem::rename(folder, folder + "-moved"); }, true,
     "sub-moved/threadJ.txt"},
    {"EarlierOutputRemoved", [](const std::string& folder) { std::filesystem::remove(folder + "/threadJ.txt"); }, false,
     nullptr},
    {"EarlierOutputRenamed",
     [](const std::string& folder) { std::filesystem::rename(folder + "/threadJ.txt", folder + "/kept.txt"); }, false,
     "sub/kept.txt"},
};

class LostNameTest : public ConcurrentRunsTest, public ::testing::WithParamInterface<LostNameCase> {};

TEST_P(LostNameTest, OnlyALostFolderIsAWriteFailure) {
  const LostNameCase& c = GetParam();
  ASSERT_TRUE(std::filesystem::create_directory(Path("sub")));
  WriteFile(Path("sub/thread.txt"), m_thread);
  const std::string earlier = "an earlier output\r\n";
  WriteFile(Path("sub/threadJ.txt"), earlier);
  HeldProcess run(m_dir.path(), {"run", "sub/thread.txt", "t1"});
  ASSERT_TRUE(run.held());
  c.change(Path("sub"));
  const HeldProcess::Ending ending = run.FinishAll();
  if (c.lost) {
    EXPECT_EQ(ending.exitCode, 3) << "a lost output was reported as written";
    ASSERT_EQ(ending.lines.size(), 2u);
    EXPECT_EQ(ending.lines[0], kStatusDropped);
    EXPECT_NE(ending.lines[1].find(Path("sub/threadJ.txt") + kFileErrorDiskFull), std::string::npos) << ending.lines[1];
  } else {
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(ending.lines, std::vector<std::string>{kStatusFinished});
    EXPECT_EQ(ReadFile(Path("sub/threadJ.txt")), Filtered(m_thread, "t1"));
  }
  if (c.earlierKeptAs != nullptr) {
    EXPECT_EQ(ReadFile(Path(c.earlierKeptAs)), earlier);
  }
  for (const char* folder : {"sub", "sub-moved"}) {
    if (Exists(Path(folder))) {
      EXPECT_EQ(kelvane::testing::TemporaryFilesIn(Path(folder)), std::vector<std::string>{}) << folder;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, LostNameTest, ::testing::ValuesIn(kLostNameCases), kelvane::testing::CaseName());

// A run stopped by a signal at a point of its output's life leaves the
// output's name as it was, and the next run is not kept off. SIGINT and
// SIGTERM remove a temporary file and still end the process as the signal
// does; a SIGKILL leaves nothing of a nameless output, but the temporary
// file of one made under a temporary name (where the file system makes no
// nameless files) stays behind, whole up to what was written.
struct StopCase {
  const char* name;
  const char* point;  // see held_run.cpp
  const char* way;
  int signal;
  bool earlier;  // an earlier output waits to be replaced
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStopCases[] = {
    {"KillAtOpen", "open", "nameless", SIGKILL, true},
    {"KillMidWrite", "write", "nameless", SIGKILL, true},
    {"KillBeforePublish", "publish", "nameless", SIGKILL, true},
    {"KillBeforePublishOfANewOutput", "publish", "nameless", SIGKILL, false},
    {"TermMidWrite", "write", "nameless", SIGTERM, true},
    {"IntBeforePublish", "publish", "nameless", SIGINT, true},
    {"NamedTermMidWrite", "write", "named", SIGTERM, true},
    {"NamedIntBeforePublish", "publish", "named", SIGINT, false},
    {"NamedKillMidWrite", "write", "named", SIGKILL, true},
};

class StoppedRunTest : public ConcurrentRunsTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedRunTest, LeavesTheNameAsItWas) {
  const StopCase& c = GetParam();
  // More than two of the blocks the output is written in.
  const std::string log = NumberedThread(120000, "big");
  WriteFile(Path("thread.txt"), log);
  const std::string earlier = "an earlier output\r\n";
  if (c.earlier) WriteFile(Path("threadJ.txt"), earlier);
  const auto before = Snapshot(m_dir.path());
  HeldProcess run(m_dir.path(), {"run-at", c.point, c.way, "thread.txt", "spam"});
  ASSERT_TRUE(run.held());
  EXPECT_EQ(run.Signal(c.signal), c.signal) << "the run did not end by its signal";

  const std::vector<std::string> left = kelvane::testing::TemporaryFilesIn(m_dir.path());
  const bool named = std::string(c.way) == "named";
  if (named && c.signal == SIGKILL) {
    // What remains where the system cannot remove it for a killed run.
    ASSERT_EQ(left.size(), 1u);
    const std::string kept = ReadFile(Path(left[0]));
    EXPECT_EQ(Filtered(log, "spam").compare(0, kept.size(), kept), 0) << "the file left is no prefix of the output";
    ::unlink(Path(left[0]).c_str());
  } else {
    EXPECT_EQ(left, std::vector<std::string>{}) << "a temporary file was left";
  }
  ExpectOnlyChanged(before, {});

  const CliRun next = Run({"-y", "-k", "eggs", "thread.txt"});
  ExpectEnded(next);
  EXPECT_EQ(next.out, kFinished) << "the stopped run kept its claim";
  EXPECT_TRUE(ReadFile(Path("threadJ.txt")) == Filtered(log, "eggs"));
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedRunTest, ::testing::ValuesIn(kStopCases), kelvane::testing::CaseName());

// A run halted just before its output takes its name, then let go, on both
// ways of making it: the output appears whole and in one step.
TEST_F(ConcurrentRunsTest, HeldBeforePublishThenLetGo) {
  for (const char* way : {"nameless", "named"}) {
    SCOPED_TRACE(way);
    WriteFile(Path("threadJ.txt"), "an earlier output\r\n");
    HeldProcess run(m_dir.path(), {"run-at", "publish", way, "thread.txt", "spam"});
    ASSERT_TRUE(run.held());
    EXPECT_EQ(ReadFile(Path("threadJ.txt")), "an earlier output\r\n") << "the name changed before the publish";
    EXPECT_EQ(run.Finish(), kStatusFinished);
    EXPECT_EQ(ReadFile(Path("threadJ.txt")), Filtered(m_thread, "spam"));
    EXPECT_EQ(kelvane::testing::TemporaryFilesIn(m_dir.path()), std::vector<std::string>{});
  }
}

// A reader that opens the output again and again while runs replace it sees
// a whole output every time: the earlier one or a new one, never a part.
TEST_F(ConcurrentRunsTest, RacingReaderSeesOnlyWholeOutputs) {
  const std::string log = NumberedThread(4000, "race");
  WriteFile(Path("thread.txt"), log);
  const std::string outputs[3] = {"an earlier output\r\n", Filtered(log, "spam"), Filtered(log, "eggs")};
  WriteFile(Path("threadJ.txt"), outputs[0]);
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    ::close(report[0]);
    long reads = 0;
    long parts = 0;
    // Until the parent makes the file "stop".
    for (;;) {
      const std::string seen = ReadFile(Path("threadJ.txt"));
      ++reads;
      if (seen != outputs[0] && seen != outputs[1] && seen != outputs[2]) ++parts;
      struct stat st {};
      if (::stat(Path("stop").c_str(), &st) == 0) break;
    }
    const long counts[2] = {reads, parts};
    (void)!::write(report[1], counts, sizeof counts);
    ::_exit(0);
  }
  ::close(report[1]);
  for (int i = 0; i < 20; ++i) {
    const CliRun run = Run({"-y", "-k", i % 2 == 0 ? "spam" : "eggs", "thread.txt"});
    ExpectEnded(run);
    EXPECT_EQ(run.out, kFinished);
  }
  WriteFile(Path("stop"), "");
  long counts[2] = {0, 0};
  EXPECT_EQ(::read(report[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_GT(counts[0], 20) << "the reader hardly ran";
  EXPECT_EQ(counts[1], 0) << "the reader saw " << counts[1] << " outputs that were not whole";
}

// Two runs on one input, started together with different keywords, left
// to meet however they do: whichever way it falls, each either finishes or
// is refused its output, and the output is exactly the result of the run
// that wrote it last, never a mixture.
TEST_F(ConcurrentRunsTest, TwoRunsRacingForOneOutput) {
  const std::string log = NumberedThread(20000, "race");
  WriteFile(Path("thread.txt"), log);
  const std::string expected[2] = {Filtered(log, "spam"), Filtered(log, "eggs")};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CliChild children[2];
    for (int i = 0; i < 2; ++i) {
      CliRunOptions options;
      options.directory = m_dir.path();
      options.args = {"-y", "-k", i == 0 ? "spam" : "eggs", "thread.txt"};
      children[i] = kelvane::testing::StartCli(options);
    }
    bool finished[2];
    for (int i = 0; i < 2; ++i) {
      const CliRun run = kelvane::testing::WaitCli(children[i]);
      ExpectEnded(run);
      finished[i] = run.out == kFinished;
      if (!finished[i]) {
        EXPECT_EQ(run.out, kOutputNotOpened);
      }
      EXPECT_EQ(run.exitCode, finished[i] ? 0 : 1);
    }
    ASSERT_TRUE(finished[0] || finished[1]);
    const std::string output = ReadFile(Path("threadJ.txt"));
    const bool isFirst = output == expected[0];
    const bool isSecond = output == expected[1];
    EXPECT_TRUE((finished[0] && isFirst) || (finished[1] && isSecond))
        << "an output of " << output.size() << " bytes that neither finished run wrote";
  }
}

}  // namespace
}  // namespace kelvane
