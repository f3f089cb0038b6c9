// The POSIX side's own promises below the seam: a call that a signal
// interrupts is made again instead of failing, a write that the system takes
// nothing of reports why, and Close gives the descriptor back exactly once.
//
// Regular files are never interrupted, so the interrupted calls are made on
// a pipe that blocks them while another thread sends signals.
#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kelvane {
namespace {

std::atomic<int> g_signals{0};

void CountSignal(int) { g_signals.fetch_add(1); }

// A handler installed without SA_RESTART, so that a blocked call returns
// EINTR, for the life of the object.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGUSR1, &action, &m_saved);
    g_signals = 0;
  }
  ~InterruptingSignal() { ::sigaction(SIGUSR1, &m_saved, nullptr); }
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

 private:
  struct sigaction m_saved {};
};

// Signals the thread target until it has taken `count` of them, then runs
// release (which lets its blocked call finish).
template <class Release>
std::thread InterruptThenRelease(pthread_t target, int count, Release release) {
  return std::thread([target, count, release] {
    while (g_signals.load() < count) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::pthread_kill(target, SIGUSR1);
    }
    release();
  });
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

bool IsOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(PosixFileTest, ReadInterruptedBySignalsIsMadeAgain) {
  InterruptingSignal signal;
  Pipe pipe;
  ASSERT_GE(pipe.read, 0);
  const int writeEnd = pipe.write;
  PosixFile file(pipe.read, FileIdentity{});
  pipe.read = -1;  // the file has it now

  std::thread sender =
      InterruptThenRelease(::pthread_self(), 3, [writeEnd] { EXPECT_EQ(::write(writeEnd, "abc", 3), 3); });
  char buffer[16];
  const OsResult got = file.Read(buffer, sizeof buffer);
  sender.join();
  EXPECT_EQ(got.osError, 0) << std::strerror(got.osError);
  EXPECT_EQ(std::string(buffer, got.bytes), "abc");
  EXPECT_GE(g_signals.load(), 3);
}

TEST(PosixFileTest, WriteInterruptedBySignalsIsMadeAgain) {
  InterruptingSignal signal;
  Pipe pipe;
  ASSERT_GE(pipe.read, 0);
  // Fill the pipe, so that the next write blocks until it is drained.
  const int flags = ::fcntl(pipe.write, F_GETFL);
  ::fcntl(pipe.write, F_SETFL, flags | O_NONBLOCK);
  const std::vector<char> block(4096, 'f');
  while (::write(pipe.write, block.data(), block.size()) > 0) {
  }
  while (::write(pipe.write, "f", 1) > 0) {
  }
  ::fcntl(pipe.write, F_SETFL, flags);
  const int readEnd = pipe.read;
  PosixFile file(pipe.write, FileIdentity{});
  pipe.write = -1;

  std::thread drainer = InterruptThenRelease(::pthread_self(), 3, [readEnd] {
    std::vector<char> sink(65536);
    EXPECT_GT(::read(readEnd, sink.data(), sink.size()), 0);
  });
  const OsResult put = file.Write("w", 1);
  drainer.join();
  EXPECT_EQ(put.osError, 0) << std::strerror(put.osError);
  EXPECT_EQ(put.bytes, 1u);
}

TEST(PosixFileTest, ReadFailureCarriesTheSystemsError) {
  Pipe pipe;
  ASSERT_GE(pipe.write, 0);
  // The write end of a pipe cannot be read.
  PosixFile file(pipe.write, FileIdentity{});
  pipe.write = -1;
  char buffer[4];
  const OsResult got = file.Read(buffer, sizeof buffer);
  EXPECT_EQ(got.bytes, 0u);
  EXPECT_EQ(got.osError, EBADF);
}

TEST(PosixFileTest, CloseGivesTheDescriptorBackOnce) {
  Pipe pipe;
  ASSERT_GE(pipe.read, 0);
  const int fd = pipe.read;
  pipe.read = -1;
  {
    PosixFile file(fd, FileIdentity{});
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(IsOpenDescriptor(fd));
    // A descriptor of the same number, opened meanwhile, is not closed by a
    // second Close or by the destructor.
    ASSERT_EQ(::dup2(pipe.write, fd), fd);
    EXPECT_EQ(file.Close(), 0);
  }
  EXPECT_TRUE(IsOpenDescriptor(fd));
  ::close(fd);
}

TEST(PosixFileTest, DestroyingAnOpenFileClosesIt) {
  Pipe pipe;
  ASSERT_GE(pipe.read, 0);
  const int fd = pipe.read;
  pipe.read = -1;
  { PosixFile file(fd, FileIdentity{}); }
  EXPECT_FALSE(IsOpenDescriptor(fd));
}

}  // namespace
}  // namespace kelvane
