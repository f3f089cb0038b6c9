#include "platform/posix/posix_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {

PosixFile::~PosixFile() { Close(); }

OsResult PosixFile::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(m_fd, buffer, count);
    if (got >= 0) return OsResult{static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return OsResult{0, errno};
  }
}

OsResult PosixFile::Write(const void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t put = ::write(m_fd, buffer, count);
    if (put > 0) return OsResult{static_cast<std::size_t>(put), 0};
    // A regular file that takes nothing without an error is full.
    if (put == 0) return OsResult{0, ENOSPC};
    if (errno != EINTR) return OsResult{0, errno};
  }
}

int PosixFile::Close() {
  if (m_fd < 0) return 0;
  const int fd = m_fd;
  m_fd = -1;
  ReleaseFile(m_id);
  // Asked before the close, while the descriptor still says which file it
  // is: a file with no name left is gone for good once it is closed.
  struct stat st {};
  const bool nameless = m_mustKeepName && ::fstat(fd, &st) == 0 && st.st_nlink == 0;
  // The descriptor is gone after close whatever it reports, EINTR included:
  // closing it again could close a descriptor opened meanwhile.
  if (::close(fd) != 0) return errno;
  return nameless ? ENOENT : 0;
}

}  // namespace kelvane
