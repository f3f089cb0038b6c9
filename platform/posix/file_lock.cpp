#include "platform/posix/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {
namespace {

// A lock held by someone else, as each call reports it.
bool IsConflict(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

}  // namespace

bool LockOpenFile(int fd, FileLockKind kind) {
#if defined(F_OFD_SETLK)
  // Open-file-description locks rather than the classic fcntl ones, which
  // belong to the process: those would vanish as soon as the process closed
  // any other descriptor of the file, as the registry's refused second open
  // of it does, and would never conflict within the process.
  struct flock lock {};
  lock.l_type = kind == FileLockKind::kShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however far it grows
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (IsConflict(errno)) return false;
  // A file system that keeps no locks (ENOLCK, EOPNOTSUPP) is used without
  // them. A kernel from before these locks says EINVAL; every process on it
  // falls back alike, so they all still meet on the same kind of lock.
  if (errno != EINVAL) return true;
#endif
  return LockOpenFileWithFlock(fd, kind);
}

// flock locks belong to the open as well.
bool LockOpenFileWithFlock(int fd, FileLockKind kind) {
  const int operation = (kind == FileLockKind::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result == 0 || !IsConflict(errno);  // no locks on this file system: used without
}

}  // namespace kelvane
