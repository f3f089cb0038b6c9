// The POSIX side of the file seam: opening with every check made before
// anything is changed, exclusive use in the process through the open-file
// registry, and across processes through a lock on each open file and a
// claim on each output's name. The output itself is posix_output.cpp; the
// file search and full paths are in file_find.cpp and full_path.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/open_file_registry.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_output.h"
#include "platform/posix/temporary_names.h"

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
// closed, when the process holds the file already.
std::unique_ptr<OsFile> Adopt(int fd, const struct stat& st) {
  const FileIdentity id = IdentityOf(st);
  if (!ClaimFile(id)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, id);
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

std::unique_ptr<OsFile> PosixFileSystem::OpenForReading(const char* path, OpenRefusal& refusal) {
  refusal = OpenRefusal{};
  const auto refuse = [&refusal](OpenRefusal why) -> std::unique_ptr<OsFile> {
    refusal = why;
    return nullptr;
  };
  // The type is checked before the open, so that a FIFO or a device is never
  // opened at all; O_NONBLOCK covers one swapped in between.
  struct stat before {};
  if (::stat(path, &before) != 0) return refuse(SystemRefusal(errno));
  if (!S_ISREG(before.st_mode))
    return refuse({S_ISDIR(before.st_mode) ? OpenRefusal::kFolder : OpenRefusal::kNotRegular});
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return refuse(SystemRefusal(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const OpenRefusal why = S_ISREG(st.st_mode) ? SystemRefusal(errno) : OpenRefusal{OpenRefusal::kNotRegular};
    ::close(fd);
    return refuse(why);
  }
  ClearNonBlocking(fd);
  // Other processes may read the file too, but not write it meanwhile.
  if (!LockOpenFile(fd, FileLockKind::kShared)) {
    ::close(fd);
    return refuse({OpenRefusal::kInUse});
  }
  std::unique_ptr<OsFile> file = Adopt(fd, st);
  if (file == nullptr) return refuse({OpenRefusal::kOpenInRun});
  return file;
}

std::unique_ptr<OsFile> PosixFileSystem::CreateForWriting(const char* path, OpenRefusal& refusal) {
  refusal = OpenRefusal{};
  const auto refuse = [&refusal](OpenRefusal::Kind reason, int osError = 0) -> std::unique_ptr<OsFile> {
    refusal = OpenRefusal{reason, reason == OpenRefusal::kSystem ? osError : 0};
    return nullptr;
  };
  // Every check of an old output comes first: the rename that publishes the
  // new file would replace a link, a read-only file or the input itself.
  struct stat existing {};
  bool exists = ::lstat(path, &existing) == 0;
  if (!exists && errno != ENOENT) return refuse(OpenRefusal::kSystem, errno);
  if (exists) {
    if (S_ISLNK(existing.st_mode)) return refuse(OpenRefusal::kLink);
    if (!S_ISREG(existing.st_mode)) return refuse(OpenRefusal::kNotRegular);
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return refuse(OpenRefusal::kReadOnly);
    if (IsFileOpen(IdentityOf(existing))) return refuse(OpenRefusal::kOpenInRun);
  }

  const std::string folder = FolderOf(path);
  struct stat folderStat {};
  if (::stat(folder.c_str(), &folderStat) != 0) return refuse(OpenRefusal::kSystem, errno);
  const char* const slash = std::strrchr(path, '/');
  const std::string_view name = slash == nullptr ? std::string_view(path) : std::string_view(slash + 1);
  auto lock = std::make_unique<OutputNameLock>();
  int lockError = 0;
  switch (lock->Take(folderStat.st_dev, folderStat.st_ino, name, lockError)) {
    case OutputNameLock::Result::kHeld:
      break;
    case OutputNameLock::Result::kHeldInThisProcess:
      return refuse(OpenRefusal::kOpenInRun);
    case OutputNameLock::Result::kHeldByAnother:
      return refuse(OpenRefusal::kInUse);
    case OutputNameLock::Result::kFailed:
      return refuse(OpenRefusal::kSystem, lockError);
  }

  // The old output is held as a file open for writing until the new one
  // replaces it: no other run reads it meanwhile, and one that reads it now
  // keeps this one off.
  std::unique_ptr<PosixFile> old;
  if (exists) {
    OpenRefusal::Kind reason = OpenRefusal::kUntold;
    int osError = 0;
    old = OpenOldOutput(path, existing, reason, osError);
    if (old == nullptr) {
      if (reason == OpenRefusal::kUntold) {
        // The name went meanwhile: the output is new after all.
        exists = false;
      } else {
        return refuse(reason, osError);
      }
    }
  }
  return MakeOutput(path, folder, std::move(lock), std::move(old), exists ? &existing : nullptr, refusal);
}

// The old output open for writing, locked and claimed; null with reason set
// when it is refused, or with reason kNone when nothing has the name now.
std::unique_ptr<PosixFile> PosixFileSystem::OpenOldOutput(const char* path, const struct stat& existing,
                                                          OpenRefusal::Kind& reason, int& osError) {
  const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return nullptr;
    reason = error == ELOOP ? OpenRefusal::kLink : OpenRefusal::kSystem;
    osError = error;
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, existing)) {
    ::close(fd);
    // Something else took the name between the look and the open.
    reason = OpenRefusal::kInUse;
    return nullptr;
  }
  ClearNonBlocking(fd);
  // Once the lock is held the name must still be the file locked, or it may
  // be a file that its maker removed again.
  struct stat now {};
  if (!LockOpenFile(fd, FileLockKind::kExclusive) || ::lstat(path, &now) != 0 || !SameFile(now, st)) {
    ::close(fd);
    reason = OpenRefusal::kInUse;
    return nullptr;
  }
  if (!ClaimFile(IdentityOf(st))) {
    ::close(fd);
    reason = OpenRefusal::kOpenInRun;
    return nullptr;
  }
  // An old output written in place must keep its name to the end.
  return std::make_unique<PosixFile>(fd, IdentityOf(st), true);
}

// The new file in the output's folder: nameless where the file system makes
// such files, else under a temporary name; where the folder takes no new
// file at all, the old output itself, emptied. old is null and existing
// null for a new output.
std::unique_ptr<OsFile> PosixFileSystem::MakeOutput(const char* path, const std::string& folder,
                                                    std::unique_ptr<OutputNameLock> lock,
                                                    std::unique_ptr<PosixFile> old, const struct stat* existing,
                                                    OpenRefusal& refusal) {
  PosixOutput::Way way = PosixOutput::Way::kNameless;
  std::string temporary;
  int slot = -1;
  int fd = -1;
#if defined(O_TMPFILE)
  if (m_nameless) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
    // linkat names it through /proc, which must be there.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (fd >= 0 && ::access(self.c_str(), F_OK) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
#endif
  int createError = 0;
  if (fd < 0) {
    way = PosixOutput::Way::kTemporaryName;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      temporary = TemporaryNameBeside(path);
      slot = RememberTemporaryName(temporary.c_str());
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) break;
      createError = errno;
      ForgetTemporaryName(slot);
      slot = -1;
      if (createError != EEXIST) break;
    }
  }
  if (fd < 0) {
    if (old == nullptr) {
      refusal = OpenRefusal{OpenRefusal::kSystem, createError};
      return nullptr;
    }
    // The folder takes no new file, but the old output can be written.
    if (::ftruncate(old->Descriptor(), 0) != 0) {
      refusal = OpenRefusal{OpenRefusal::kSystem, errno};
      return nullptr;
    }
    return std::make_unique<PosixOutput>(std::move(lock), PosixOutput::Way::kInPlace, path, nullptr, std::move(old),
                                         std::string(), -1);
  }
  // Nobody else can reach a nameless file, and a named one only through a
  // name nobody looks for; the lock keeps readers out of the latter.
  LockOpenFile(fd, FileLockKind::kExclusive);
  if (existing != nullptr) {
    // The owner first: a change of owner may clear the set-ID bits.
    const bool sameOwner = ::fchown(fd, existing->st_uid, existing->st_gid) == 0;
    ::fchmod(fd, existing->st_mode & (sameOwner ? 07777 : 0777));
  }
  // The new file is no file of the user's until it is published, and is
  // released then: it is never claimed.
  return std::make_unique<PosixOutput>(std::move(lock), way, path, std::make_unique<PosixFile>(fd, FileIdentity{0, 0}),
                                       std::move(old), std::move(temporary), slot);
}

FileSystem& DefaultFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

std::string DescribeOsError(int osError) { return std::strerror(osError); }

int OsErrorOfFullDisk() { return ENOSPC; }

bool IsFullDiskError(int osError) { return osError == ENOSPC || osError == EDQUOT; }

}  // namespace kelvane
