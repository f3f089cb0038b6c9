#include <unistd.h>

#include <csignal>

#include "platform/process.h"

namespace kelvane {

void PrepareProcessForFileErrors() {
  // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, whose default ends the
  // process; ignored, the write fails with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::string ProgramFilePath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "kelvane";
  return std::string(buffer, static_cast<std::size_t>(n));
}

bool IsInteractive(std::FILE* stream) {
  const int fd = ::fileno(stream);
  return fd >= 0 && ::isatty(fd) != 0;
}

}  // namespace kelvane
