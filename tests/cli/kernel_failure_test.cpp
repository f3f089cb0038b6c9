// Real failures of the kernel through kelvane-cli: a read error (EIO) from
// a symbolic link to /proc/self/mem, whose first byte cannot be read, as
// the input or as the keyword file; a write refused by a file-size limit
// (EFBIG); a full file system, in the middle of the output and at its final
// close.
//
// Each failed run must print its error naming the file's full path and the
// kind of failure, leave the status line as it was, leave the output's name
// as it was (an earlier output whole, or nothing) with no temporary file
// beside it, change nothing else, exit with 1, and leave the next FILE of
// the same command to run as if nothing had happened.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "cli/messages.h"
#include "filter/status_text.h"
#include "platform/block_writer.h"
#include "platform/file_exception.h"
#include "reference_model.h"
#include "test_support.h"
#include "thread_sample.h"

namespace kelvane {
namespace {

using kelvane::testing::CliRun;
using kelvane::testing::ReadFile;
using kelvane::testing::Snapshot;
using kelvane::testing::WriteFile;

const std::string kDropped = kStatusDropped;
const std::string kFinished = kStatusFinished;
// kelvane-cli's failure lines name the kind after the file's path (the
// message's "%s"), as it writes them under C.UTF-8.
const char* const kDiskFullKind = kFileFailureDiskFull + 2;
// Any other failure gives the system's own reason after the kind.
const char* const kReadKind = ": the file could not be read: ";
const char* const kFileTooLargeKind = ": the file could not be written: File too large.";

// The sample as a real log has it, in CR LF.
const std::string kThread = testing::WithCrLf(testing::kSampleThread);
const std::string kThreadFiltered = testing::WithCrLf(testing::kSampleThreadFiltered);
const std::string kIni = testing::WithCrLf(testing::kSampleKeywordFile);

// A log whose output runs to more than two of the blocks it is written in
// (each record takes more than 40 bytes).
std::string BigLog() { return testing::NumberedThread(static_cast<int>(3 * kWriteBufferSize / 40), "big"); }

class KernelFailureTest : public kelvane::testing::CliFixture {
 protected:
  void ExpectFailureMessage(const CliRun& run, const std::string& path, const char* kind) {
    EXPECT_NE(run.err.find(path), std::string::npos) << "no full path in: " << run.err;
    EXPECT_NE(run.err.find(kind), std::string::npos) << "no kind of failure in: " << run.err;
  }
};

TEST_F(KernelFailureTest, InputThatCannotBeRead) {
  ASSERT_EQ(::symlink("/proc/self/mem", Path("mem.txt").c_str()), 0);
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "mem.txt", "thread.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  // The failed run left the drop's sentence; the next one ran in full.
  EXPECT_EQ(run.out, "mem.txt: " + kDropped + "\nthread.txt: " + kFinished + "\n");
  ExpectFailureMessage(run, Path("mem.txt"), kReadKind);
  EXPECT_FALSE(kelvane::testing::Exists(Path("memJ.txt"))) << "a failed run made an output";
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), kThreadFiltered);
  ExpectOnlyChanged(before, {"/threadJ.txt"});
}

TEST_F(KernelFailureTest, FailedRunsLeaveNoDescriptorOpen) {
  // Under a limit of a few descriptors, a descriptor left open by each
  // failed run would soon make every open fail.
  ASSERT_EQ(::symlink("/proc/self/mem", Path("mem.txt").c_str()), 0);
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  kelvane::testing::CliRunOptions options;
  options.directory = m_dir.path();
  options.openFileLimit = 24;
  options.args = {"-y"};
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    options.args.insert(options.args.end(), {"mem.txt", "thread.txt"});
    expected += "mem.txt: " + kDropped + "\nthread.txt: " + kFinished + "\n";
  }
  const CliRun run = kelvane::testing::RunCli(options);
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out == expected) << run.out.substr(0, 2000);
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), kThreadFiltered);
}

TEST_F(KernelFailureTest, KeywordFileThatCannotBeRead) {
  ASSERT_EQ(::symlink("/proc/self/mem", Path("kelvane.ini").c_str()), 0);
  WriteFile(Path("thread.txt"), kThread);
  // An earlier output of some size, which the failed run must keep whole.
  const std::string earlier = BigLog();
  WriteFile(Path("threadJ.txt"), earlier);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "thread.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, kDropped + "\n");
  ExpectFailureMessage(run, Path("kelvane.ini"), kReadKind);
  EXPECT_TRUE(ReadFile(Path("threadJ.txt")) == earlier) << "the earlier output was not kept whole";
  ExpectOnlyChanged(before, {});

  // With a keyword file that reads, the next run works.
  ASSERT_EQ(::unlink(Path("kelvane.ini").c_str()), 0);
  WriteFile(Path("kelvane.ini"), kIni);
  const CliRun next = Run({"-y", "thread.txt"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.out, kFinished + "\n");
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), kThreadFiltered);
}

TEST_F(KernelFailureTest, WriteRefusedByFileSizeLimit) {
  constexpr long long kLimit = 10000;  // not a multiple of any block size
  const std::string log = BigLog();
  const std::string expected = model::RunOutput(log, "", kIni);
  ASSERT_GT(expected.size(), 4 * static_cast<std::size_t>(kLimit));
  WriteFile(Path("big.txt"), log);
  WriteFile(Path("bigJ.txt"), kThread);  // an earlier output
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "big.txt", "thread.txt"}, false, kLimit);
  ExpectEnded(run);  // SIGXFSZ is ignored, not fatal
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "big.txt: " + kDropped + "\nthread.txt: " + kFinished + "\n");
  ExpectFailureMessage(run, Path("bigJ.txt"), kFileTooLargeKind);
  EXPECT_EQ(run.err.find(Path("big.txt:")), std::string::npos) << "only the output failed: " << run.err;
  // The new file the kernel cut short is gone; the earlier output is whole.
  EXPECT_EQ(ReadFile(Path("bigJ.txt")), kThread);
  EXPECT_EQ(ReadFile(Path("big.txt")), log);
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), kThreadFiltered);
  ExpectOnlyChanged(before, {"/threadJ.txt"});
}

// Standard output closed under the program, as by "| head -1": every FILE
// still runs and writes its output, the loss is told once on standard
// error, and the exit status says that not everything reached the script.
struct ClosedOutputCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> outputs;  // the files each run must leave
};

void PrintTo(const ClosedOutputCase& c, std::ostream* os) { *os << c.name; }

const ClosedOutputCase kClosedOutputCases[] = {
    {"OneFile", {"-y", "a.txt"}, {"aJ.txt"}},
    {"ThreeFiles", {"-y", "a.txt", "b.txt", "c.txt"}, {"aJ.txt", "bJ.txt", "cJ.txt"}},
    {"Help", {"--help"}, {}},
};

class ClosedOutputTest : public KernelFailureTest, public ::testing::WithParamInterface<ClosedOutputCase> {};

TEST_P(ClosedOutputTest, EveryFileRunsAndTheLossIsToldOnce) {
  const ClosedOutputCase& c = GetParam();
  for (const char* input : {"a.txt", "b.txt", "c.txt"}) WriteFile(Path(input), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  kelvane::testing::CliRunOptions options;
  options.directory = m_dir.path();
  options.args = c.args;
  options.closedOutput = true;
  const CliRun run = kelvane::testing::RunCli(options);
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  const std::string told = Tr("cannot write to standard output");
  const std::size_t first = run.err.find(told);
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(told, first + 1), std::string::npos) << "told more than once: " << run.err;
  for (const std::string& output : c.outputs) EXPECT_EQ(ReadFile(Path(output)), kThreadFiltered) << output;
  if (c.outputs.empty()) {
    EXPECT_FALSE(std::filesystem::exists(Path("aJ.txt"))) << "--help runs nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ClosedOutputTest, ::testing::ValuesIn(kClosedOutputCases), kelvane::testing::CaseName());

// A small tmpfs mounted for the test, unmounted when it ends.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : m_path(path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
      m_error = std::strerror(errno);
      return;
    }
    if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755") != 0) {
      m_error = std::strerror(errno);
      return;
    }
    m_mounted = true;
  }
  ~SmallFileSystem() {
    if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return m_mounted; }
  const std::string& error() const { return m_error; }

  // Fills every free block, then frees the given number of bytes again.
  void FillLeaving(std::size_t freeBytes) {
    const std::string filler = m_path + "/filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'f');
      while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    struct stat st {};
    ASSERT_EQ(::stat(filler.c_str(), &st), 0);
    const off_t keep = st.st_size > static_cast<off_t>(freeBytes) ? st.st_size - static_cast<off_t>(freeBytes) : 0;
    ASSERT_EQ(::truncate(filler.c_str(), keep), 0);
  }

 private:
  std::string m_path;
  std::string m_error;
  bool m_mounted = false;
};

class FullFileSystemTest : public KernelFailureTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; full file system not tested";
    m_fs = std::make_unique<SmallFileSystem>(Path("small"));
    if (!m_fs->mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << m_fs->error() << ")";
  }
  void TearDown() override { m_fs.reset(); }

  std::unique_ptr<SmallFileSystem> m_fs;
};

TEST_F(FullFileSystemTest, DiskFullInTheMiddleOfTheOutput) {
  const std::string log = BigLog();
  WriteFile(Path("small/big.txt"), log);
  WriteFile(Path("small/bigJ.txt"), kThread);  // an earlier output
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  m_fs->FillLeaving(3 * 4096);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "small/big.txt", "thread.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "small/big.txt: " + kDropped + "\nthread.txt: " + kFinished + "\n");
  ExpectFailureMessage(run, Path("small/bigJ.txt"), kDiskFullKind);
  EXPECT_EQ(ReadFile(Path("small/bigJ.txt")), kThread) << "the earlier output was not kept whole";
  EXPECT_EQ(ReadFile(Path("small/big.txt")), log);
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), kThreadFiltered);
  ExpectOnlyChanged(before, {"/threadJ.txt"});
}

TEST_F(FullFileSystemTest, DiskFullAtTheFinalClose) {
  // An output smaller than one block is written only as it closes, which
  // comes before the outcome sentence: the drop's sentence stays.
  WriteFile(Path("small/thread.txt"), kThread);
  WriteFile(Path("small/threadJ.txt"), "an earlier output\r\n");
  WriteFile(Path("kelvane.ini"), kIni);
  m_fs->FillLeaving(0);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "small/thread.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, kDropped + "\n") << "a failed close reported as finished";
  ExpectFailureMessage(run, Path("small/threadJ.txt"), kDiskFullKind);
  EXPECT_EQ(ReadFile(Path("small/threadJ.txt")), "an earlier output\r\n");
  EXPECT_EQ(ReadFile(Path("small/thread.txt")), kThread);
  ExpectOnlyChanged(before, {});

  // Room again: the next run works.
  ASSERT_EQ(::unlink(Path("small/filler").c_str()), 0);
  const CliRun next = Run({"-y", "small/thread.txt"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(ReadFile(Path("small/threadJ.txt")), kThreadFiltered);
}

}  // namespace
}  // namespace kelvane
