// Locks between opens of one file: which kinds may be held together, that a
// lock belongs to its own open (closing another descriptor of the file
// leaves it, its own close ends it), and that another process meets it.
#include "platform/posix/file_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

int OpenFor(const std::string& path, FileLockKind kind) {
  return ::open(path.c_str(), (kind == FileLockKind::kShared ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
}

// Whether a new open of path in another process gets a lock of kind.
bool LockableFromAnotherProcess(const std::string& path, FileLockKind kind) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = OpenFor(path, kind);
    ::_exit(fd >= 0 && LockOpenFile(fd, kind) ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "no child process";
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct PairCase {
  const char* name;
  FileLockKind held;
  FileLockKind wanted;
  bool granted;
};

constexpr FileLockKind kShared = FileLockKind::kShared;
constexpr FileLockKind kExclusive = FileLockKind::kExclusive;

const PairCase kPairCases[] = {
    {"readers_share", kShared, kShared, true},
    {"writer_waits_for_no_reader", kShared, kExclusive, false},
    {"reader_keeps_out_of_a_writer", kExclusive, kShared, false},
    {"one_writer_at_a_time", kExclusive, kExclusive, false},
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class LockPairTest : public ::testing::TestWithParam<PairCase> {
 protected:
  void SetUp() override {
    WriteFile(m_path, "some bytes\r\n");
    m_held = OpenFor(m_path, GetParam().held);
    ASSERT_GE(m_held, 0);
    ASSERT_TRUE(LockOpenFile(m_held, GetParam().held));
  }
  void TearDown() override {
    if (m_held >= 0) ::close(m_held);
  }

  TempDir m_dir;
  const std::string m_path = m_dir / "file.txt";
  int m_held = -1;
};

TEST_P(LockPairTest, AnotherOpenOfThisProcess) {
  const int fd = OpenFor(m_path, GetParam().wanted);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(LockOpenFile(fd, GetParam().wanted), GetParam().granted);
  ::close(fd);
}

TEST_P(LockPairTest, AnotherProcess) {
  EXPECT_EQ(LockableFromAnotherProcess(m_path, GetParam().wanted), GetParam().granted);
}

// A refused open closes its descriptor while the first one is still open,
// as the registry's refusal of a second open does: the first keeps its lock.
TEST_P(LockPairTest, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  const int other = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ::close(other);
  EXPECT_EQ(LockableFromAnotherProcess(m_path, GetParam().wanted), GetParam().granted);
}

TEST_P(LockPairTest, ItsOwnCloseEndsTheLock) {
  ::close(m_held);
  m_held = -1;
  EXPECT_TRUE(LockableFromAnotherProcess(m_path, GetParam().wanted));
  const int fd = OpenFor(m_path, GetParam().wanted);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(LockOpenFile(fd, GetParam().wanted));
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LockPairTest, ::testing::ValuesIn(kPairCases), kelvane::testing::CaseName());

}  // namespace
}  // namespace kelvane
