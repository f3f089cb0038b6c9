// A new output against another process that keeps trying to read it, as a
// second run (or any program taking the same locks) would: the new file
// appears under its name only once it is whole and published, so that the
// reader never finds it empty or cut short, no create is refused for the
// reader, and a refused create never leaves a file behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::TempDir;

// Shared between the test and its reader process.
struct Shared {
  std::atomic<bool> stop{false};
  std::atomic<long> opened{0};   // opens of the output that succeeded
  std::atomic<long> partial{0};  // opens that found it other than whole
};

constexpr char kWhole[] = "a whole output\r\n";

// Opens path again and again, taking a shared lock on each open as a run's
// reader does, until told to stop.
[[noreturn]] void ReadForEver(const std::string& path, Shared& shared) {
  while (!shared.stop.load()) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    shared.opened.fetch_add(1);
    char bytes[64];
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got != static_cast<ssize_t>(std::strlen(kWhole)) || std::memcmp(bytes, kWhole, std::strlen(kWhole)) != 0) {
      shared.partial.fetch_add(1);
    }
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // Held for as long as it takes to close again: a lock that came first
    // would refuse the run its output.
    (void)::fcntl(fd, F_OFD_SETLK, &lock);
    ::close(fd);
  }
  ::_exit(0);
}

// True when the file system under folder makes files without a name.
bool MakesNamelessFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(NewOutputRaceTest, ReaderNeverFindsANewOutputUnlocked) {
  TempDir dir;
  if (!MakesNamelessFiles(dir.path())) GTEST_SKIP() << "this file system makes no nameless files";
  const std::string path = dir / "threadJ.txt";

  void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  Shared& shared = *new (memory) Shared;
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) ReadForEver(path, shared);

  // Enough rounds for the reader to have met many new outputs; bounded
  // however the two processes are scheduled.
  constexpr long kMinRounds = 2000;
  constexpr long kMinOpened = 200;
  constexpr long kMaxRounds = 200000;
  long rounds = 0;
  long refused = 0;
  long leftBehind = 0;
  for (; rounds < kMaxRounds && (rounds < kMinRounds || shared.opened.load() < kMinOpened); ++rounds) {
    OpenRefusal refusal;
    std::unique_ptr<OsFile> file = DefaultFileSystem().CreateForWriting(path.c_str(), refusal);
    if (file == nullptr) {
      ++refused;
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) {
        ++leftBehind;
        ::unlink(path.c_str());
      }
      continue;
    }
    EXPECT_EQ(file->Write(kWhole, std::strlen(kWhole)).bytes, std::strlen(kWhole));
    EXPECT_EQ(file->Publish(), 0);
    // Not an ASSERT: the reader must still be stopped below.
    if (::unlink(path.c_str()) != 0) {
      ADD_FAILURE() << "the output could not be removed: " << std::strerror(errno);
      break;
    }
  }
  shared.stop.store(true);
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);

  EXPECT_GT(shared.opened.load(), 0) << "the reader never met an output: no race was run";
  EXPECT_EQ(refused, 0) << "a reader kept a new output from being made";
  EXPECT_EQ(shared.partial.load(), 0) << "a reader found a new output that was not whole";
  EXPECT_EQ(leftBehind, 0) << "a refused create left a file behind";
  ::munmap(memory, sizeof(Shared));
}

}  // namespace
}  // namespace kelvane
