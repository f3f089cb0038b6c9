// The POSIX side of the file seam: opening with every check made before
// anything is changed, exclusive use in the process through the open-file
// registry, and across processes through a lock on each open file. The
// file search and full paths are in file_find.cpp and full_path.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/open_file_registry.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_file_system.h"

namespace kelvane {
namespace {

FileIdentity IdentityOf(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino}; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Regular files ignore O_NONBLOCK, but a descriptor handed on should not
// carry a flag that was only there to keep the open itself from waiting.
void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// The descriptor as an OsFile holding the claim on the file; null, with fd
// closed, when the process holds the file already. A file for writing must
// keep its name until it is closed.
std::unique_ptr<OsFile> Adopt(int fd, const struct stat& st, bool forWriting) {
  const FileIdentity id = IdentityOf(st);
  if (!ClaimFile(id)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, id, forWriting);
}

// Why this thread's last open that told gave null.
thread_local OpenRefusal t_lastRefusal;

std::unique_ptr<OsFile> Refuse(OpenRefusal refusal) {
  t_lastRefusal = refusal;
  return nullptr;
}

OpenRefusal SystemRefusal(int error) {
  if (error == ENOENT || error == ENOTDIR) return {OpenRefusal::kMissing, error};
  return {OpenRefusal::kSystem, error};
}

// The folder that holds path's last component.
std::string FolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<std::size_t>(slash - path));
}

}  // namespace

std::unique_ptr<OsFile> PosixFileSystem::OpenForReading(const char* path) {
  // The type is checked before the open, so that a FIFO or a device is never
  // opened at all; O_NONBLOCK covers one swapped in between.
  struct stat before {};
  if (::stat(path, &before) != 0) return Refuse(SystemRefusal(errno));
  if (!S_ISREG(before.st_mode))
    return Refuse({S_ISDIR(before.st_mode) ? OpenRefusal::kFolder : OpenRefusal::kNotRegular});
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Refuse(SystemRefusal(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const OpenRefusal refusal = S_ISREG(st.st_mode) ? SystemRefusal(errno) : OpenRefusal{OpenRefusal::kNotRegular};
    ::close(fd);
    return Refuse(refusal);
  }
  ClearNonBlocking(fd);
  // Other processes may read the file too, but not write it meanwhile.
  if (!LockOpenFile(fd, FileLockKind::kShared)) {
    ::close(fd);
    return Refuse({OpenRefusal::kInUse});
  }
  std::unique_ptr<OsFile> file = Adopt(fd, st, false);
  if (file == nullptr) return Refuse({OpenRefusal::kOpenInRun});
  return file;
}

std::unique_ptr<OsFile> PosixFileSystem::CreateForWriting(const char* path) {
  bool exists = false;
  std::unique_ptr<OsFile> file = CreateNew(path, exists);
  if (file != nullptr || !exists) return file;
  return EmptyExisting(path);
}

// A new file appears under its name only once it is locked, where the file
// system can make a file without a name (O_TMPFILE) and give it one later
// (linkat): no other process can open it before, and a refused create leaves
// nothing behind. Elsewhere O_EXCL with O_NOFOLLOW creates a new file only
// where nothing of that name exists, not even a dangling symbolic link.
// exists tells that something does.
std::unique_ptr<OsFile> PosixFileSystem::CreateNew(const char* path, bool& exists) {
  std::unique_ptr<OsFile> nameless;
  if (CreateNameless(path, exists, nameless)) return nameless;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    exists = errno == EEXIST;
    return nullptr;
  }
  // Between the create and the lock another process may have found the new
  // file and locked it: then it is that process's output, left to it.
  if (!LockOpenFile(fd, FileLockKind::kExclusive)) {
    ::close(fd);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !ClaimFile(IdentityOf(st))) {
    // The empty file this call just made goes while it is still locked, so
    // that no other process takes it up in between.
    ::unlink(path);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, IdentityOf(st), true);
}

// The nameless way of CreateNew. True when it decided: file is the new file,
// or null with exists telling whether something has the name. False when
// the file system (or the kernel) cannot make a file without a name, or
// cannot give it one, and nothing was changed: the named way is taken then.
bool PosixFileSystem::CreateNameless(const char* path, bool& exists, std::unique_ptr<OsFile>& file) {
#if defined(O_TMPFILE)
  exists = false;
  const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  struct stat st {};
  // Nobody else can reach the file yet, so the lock is granted; it is taken
  // before the name, which lets others in.
  if (!LockOpenFile(fd, FileLockKind::kExclusive) || ::fstat(fd, &st) != 0 || !ClaimFile(IdentityOf(st))) {
    ::close(fd);  // the file goes with its only descriptor
    file = nullptr;
    return true;
  }
  // The descriptor's entry in /proc names the file for linkat; AT_EMPTY_PATH
  // does without /proc but needs a privilege.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
  if (result != 0 && errno != EEXIST) result = ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
  if (result == 0) {
    file = std::make_unique<PosixFile>(fd, IdentityOf(st), true);
    return true;
  }
  const int error = errno;
  ReleaseFile(IdentityOf(st));
  ::close(fd);
  if (error != EEXIST) return false;
  // Something has the name: a dangling symbolic link counts too, as linkat
  // never follows one.
  exists = true;
  file = nullptr;
  return true;
#else
  (void)path;
  (void)exists;
  (void)file;
  return false;
#endif
}

// Something exists under the name. Every check comes before it is emptied: a
// link, a FIFO, a device, a file without any write bit (read-only even for
// root) or a file this process holds open (the input under another name) is
// left as it is.
std::unique_ptr<OsFile> PosixFileSystem::EmptyExisting(const char* path) {
  struct stat existing {};
  if (::lstat(path, &existing) != 0 || !S_ISREG(existing.st_mode)) return nullptr;
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return nullptr;
  if (IsFileOpen(IdentityOf(existing))) return nullptr;
  const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, existing)) {
    ::close(fd);
    return nullptr;
  }
  ClearNonBlocking(fd);
  // The lock and the claim come before the truncation: a file that another
  // process reads or writes, or that this process took under another name
  // meanwhile, is not emptied. Once the lock is held the name must still be
  // the file locked, or it may be a new file that its maker removed again.
  struct stat now {};
  if (!LockOpenFile(fd, FileLockKind::kExclusive) || ::lstat(path, &now) != 0 || !SameFile(now, st)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<OsFile> file = Adopt(fd, st, true);
  if (file == nullptr) return nullptr;
  if (::ftruncate(fd, 0) != 0) return nullptr;  // the file goes, and its claim with it
  return file;
}

OpenRefusal PosixFileSystem::LastOpenRefusal() { return std::exchange(t_lastRefusal, OpenRefusal{}); }

FileSystem& DefaultFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

std::string DescribeOsError(int osError) { return std::strerror(osError); }

int OsErrorOfFullDisk() { return ENOSPC; }

bool IsFullDiskError(int osError) { return osError == ENOSPC || osError == EDQUOT; }

}  // namespace kelvane
