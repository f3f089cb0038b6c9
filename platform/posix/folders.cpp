// The POSIX side of a first start: a folder made with its parents, a file
// made only where nothing has its name, a name removed, a folder entered.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/open_file_registry.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_file_system.h"

namespace kelvane {

bool PosixFileSystem::MakeFolder(const char* path) {
  // Each folder on the way, then the last; one that is there already is no
  // failure, and whatever else stands in the way shows in the last look.
  const std::string folder = path;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0777);
  }
  ::mkdir(path, 0777);
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// O_EXCL with O_NOFOLLOW makes a file only where nothing of that name
// exists, not even a dangling symbolic link. The file is locked and claimed
// as every file written is, and keeps its name until it is closed.
std::unique_ptr<OsFile> PosixFileSystem::CreateNewFile(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  // Between the create and the lock another process may have found the new
  // file and locked it: it is then left to that process.
  if (!LockOpenFile(fd, FileLockKind::kExclusive)) {
    ::close(fd);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !ClaimFile(FileIdentity{st.st_dev, st.st_ino})) {
    // The empty file this call just made goes while it is still locked.
    ::unlink(path);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, FileIdentity{st.st_dev, st.st_ino}, true);
}

int PosixFileSystem::RemoveFile(const char* path) { return ::unlink(path) == 0 ? 0 : errno; }

bool PosixFileSystem::EnterFolder(const char* path) { return ::chdir(path) == 0; }

}  // namespace kelvane
