// Locks between opens of one file: which kinds may be held together, that a
// lock belongs to its own open (closing another descriptor of the file
// leaves it, its own close ends it), and that another process meets it. The
// same for the flock fallback, which this kernel does not need.
#include "platform/posix/file_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

int OpenFor(const std::string& path, FileLockKind kind) {
  return ::open(path.c_str(), (kind == FileLockKind::kShared ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
}

using LockFunction = bool (*)(int fd, FileLockKind kind);

// Whether a new open of path in another process gets a lock of kind.
bool LockableFromAnotherProcess(LockFunction lock, const std::string& path, FileLockKind kind) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = OpenFor(path, kind);
    ::_exit(fd >= 0 && lock(fd, kind) ? 0 : 1);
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

struct Mechanism {
  const char* name;
  LockFunction lock;
};

const Mechanism kMechanisms[] = {
    {"chosen", LockOpenFile},
    {"flock", LockOpenFileWithFlock},
};

void PrintTo(const Mechanism& m, std::ostream* os) { *os << m.name; }

class LockPairTest : public ::testing::TestWithParam<std::tuple<Mechanism, PairCase>> {
 protected:
  void SetUp() override {
    WriteFile(m_path, "some bytes\r\n");
    m_held = OpenFor(m_path, Pair().held);
    ASSERT_GE(m_held, 0);
    ASSERT_TRUE(Lock(m_held, Pair().held));
  }
  void TearDown() override {
    if (m_held >= 0) ::close(m_held);
  }

  static const PairCase& Pair() { return std::get<1>(GetParam()); }
  static bool Lock(int fd, FileLockKind kind) { return std::get<0>(GetParam()).lock(fd, kind); }
  bool LockableElsewhere(FileLockKind kind) const {
    return LockableFromAnotherProcess(std::get<0>(GetParam()).lock, m_path, kind);
  }

  TempDir m_dir;
  const std::string m_path = m_dir / "file.txt";
  int m_held = -1;
};

TEST_P(LockPairTest, AnotherOpenOfThisProcess) {
  const int fd = OpenFor(m_path, Pair().wanted);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Lock(fd, Pair().wanted), Pair().granted);
  ::close(fd);
}

TEST_P(LockPairTest, AnotherProcess) { EXPECT_EQ(LockableElsewhere(Pair().wanted), Pair().granted); }

// A refused open closes its descriptor while the first one is still open,
// as the registry's refusal of a second open does: the first keeps its lock.
TEST_P(LockPairTest, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  const int other = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ::close(other);
  EXPECT_EQ(LockableElsewhere(Pair().wanted), Pair().granted);
}

TEST_P(LockPairTest, ItsOwnCloseEndsTheLock) {
  ::close(m_held);
  m_held = -1;
  EXPECT_TRUE(LockableElsewhere(Pair().wanted));
  const int fd = OpenFor(m_path, Pair().wanted);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(Lock(fd, Pair().wanted));
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LockPairTest,
                         ::testing::Combine(::testing::ValuesIn(kMechanisms), ::testing::ValuesIn(kPairCases)),
                         [](const ::testing::TestParamInfo<LockPairTest::ParamType>& test) {
                           return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace kelvane
