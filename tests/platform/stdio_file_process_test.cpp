// Exclusive use of a file between two processes: a CStdioFile held by a
// child process, and another opened here. A file open for writing is
// opened by no one else; one open for reading is read by others too but
// not emptied for writing. Once the child has closed its file, or died
// holding it, the file is free.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/stdio_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::Exists;
using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

constexpr unsigned kRead = CStdioFile::modeRead;
constexpr unsigned kWrite = CStdioFile::modeCreate | CStdioFile::modeWrite;

const char kContent[] = "1 2009/10/18 ID:aaa\r\nfirst post\r\n";

// A child process holding one file open in a CStdioFile until Release or
// Kill. The child writes what it holds only when it closes the file.
class Holder {
 public:
  Holder(const std::string& path, unsigned mode, const char* toWrite) {
    int ready[2];
    int go[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      CStdioFile file;
      const char answer = file.Open(path.c_str(), mode) ? 'Y' : 'N';
      (void)!::write(ready[1], &answer, 1);
      if (answer == 'N') ::_exit(1);
      if (toWrite != nullptr) file.WriteString(toWrite);
      char byte;
      (void)!::read(go[0], &byte, 1);
      file.Close();
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    m_go = go[1];
    char answer = 'N';
    m_holds = ::read(ready[0], &answer, 1) == 1 && answer == 'Y';
    ::close(ready[0]);
  }
  ~Holder() {
    if (m_pid > 0) Kill();
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool holds() const { return m_holds; }

  // The child closes its file and ends; true when it ended well.
  bool Release() {
    ::close(m_go);
    return Wait() == 0;
  }
  void Kill() {
    ::kill(m_pid, SIGKILL);
    ::close(m_go);
    Wait();
  }

 private:
  int Wait() {
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t m_pid = -1;
  int m_go = -1;
  bool m_holds = false;
};

struct ShareCase {
  const char* name;
  unsigned held;
  unsigned wanted;
  bool opens;
};

const ShareCase kShareCases[] = {
    {"read_beside_a_reader", kRead, kRead, true},
    {"write_over_a_reader", kRead, kWrite, false},
    {"read_beside_a_writer", kWrite, kRead, false},
    {"write_over_a_writer", kWrite, kWrite, false},
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class ShareTest : public ::testing::TestWithParam<ShareCase> {
 protected:
  void SetUp() override { WriteFile(m_path, kContent); }

  TempDir m_dir;
  const std::string m_path = m_dir / "thread.txt";
};

TEST_P(ShareTest, SecondOpenInAnotherProcess) {
  const ShareCase& c = GetParam();
  const bool holderWrites = c.held == kWrite;
  Holder holder(m_path, c.held, holderWrites ? "the holder's own\n" : nullptr);
  ASSERT_TRUE(holder.holds());

  {
    CStdioFile file;
    EXPECT_EQ(file.Open(m_path.c_str(), c.wanted), c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    if (file.IsOpen() && c.wanted == kRead) {
      char piece[100];
      ASSERT_NE(file.ReadString(piece, sizeof piece), nullptr);
      EXPECT_STREQ(piece, "1 2009/10/18 ID:aaa\n");
    }
  }
  // A refused open for writing emptied nothing: the holder's file is
  // exactly what the holder made of it.
  ASSERT_TRUE(holder.Release());
  EXPECT_EQ(ReadFile(m_path), holderWrites ? "the holder's own\r\n" : kContent);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShareTest, ::testing::ValuesIn(kShareCases), kelvane::testing::CaseName());

// Refused while the holder lives, free as soon as it has closed the file or
// died with it open.
struct ReleaseCase {
  const char* name;
  bool killed;
};

const ReleaseCase kReleaseCases[] = {
    {"closed", false},
    {"killed", true},
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class ReleaseTest : public ::testing::TestWithParam<ReleaseCase> {
 protected:
  TempDir m_dir;
  const std::string m_path = m_dir / "threadJ.txt";
};

TEST_P(ReleaseTest, FileIsFreeOnceTheHolderIsGone) {
  Holder holder(m_path, kWrite, "partial\n");
  ASSERT_TRUE(holder.holds());
  {
    CStdioFile refused;
    ASSERT_FALSE(refused.Open(m_path.c_str(), kWrite));
    ASSERT_FALSE(refused.Open(m_path.c_str(), kRead));
  }
  if (GetParam().killed) {
    holder.Kill();
  } else {
    ASSERT_TRUE(holder.Release());
  }
  CStdioFile file;
  ASSERT_TRUE(file.Open(m_path.c_str(), kWrite));
  file.WriteString("mine\n");
  file.Close();
  EXPECT_EQ(ReadFile(m_path), "mine\r\n");
}

INSTANTIATE_TEST_SUITE_P(Holders, ReleaseTest, ::testing::ValuesIn(kReleaseCases), kelvane::testing::CaseName());

// A new file that another process makes is refused at once, and the refused
// open leaves it to that process.
TEST(NewFileTest, HeldByTheProcessThatMadeIt) {
  TempDir dir;
  const std::string path = dir / "new.txt";
  Holder holder(path, kWrite, "made first\n");
  ASSERT_TRUE(holder.holds());
  CStdioFile file;
  OpenRefusal refusal;
  EXPECT_FALSE(file.Open(path.c_str(), kWrite, &refusal)) << "another process makes that output";
  EXPECT_EQ(refusal.kind, OpenRefusal::kInUse);
  EXPECT_FALSE(Exists(path)) << "the other process's output has no name until it is closed";
  ASSERT_TRUE(holder.Release());
  EXPECT_EQ(ReadFile(path), "made first\r\n");
}

}  // namespace
}  // namespace kelvane
