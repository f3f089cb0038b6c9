#include "platform/posix/posix_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/posix/temporary_names.h"

namespace kelvane {
namespace {

// Tries a few names before giving up on a folder full of them.
constexpr int kTemporaryNameTries = 16;

// Gives the file at from the name to, where nothing has that name yet.
int RenameWithoutReplacing(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A file system that cannot refuse to replace (or an old kernel): nothing
  // had the name when the output was made, and the name's claim keeps other
  // runs off it since.
  return ::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace

std::string TemporaryNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", static_cast<long>(::getpid()), counter.fetch_add(1));
  // A name near the limit of its component leaves room for the suffix.
  constexpr std::size_t kRoomForName = 200;
  return folder + "." + name.substr(0, kRoomForName) + suffix;
}

PosixOutput::PosixOutput(std::unique_ptr<OutputNameLock> lock, Way way, std::string path,
                         std::unique_ptr<PosixFile> file, std::unique_ptr<PosixFile> old, std::string temporary,
                         int temporarySlot)
    : m_lock(std::move(lock)),
      m_way(way),
      m_path(std::move(path)),
      m_file(std::move(file)),
      m_old(std::move(old)),
      m_temporary(std::move(temporary)),
      m_temporarySlot(temporarySlot) {}

PosixOutput::~PosixOutput() { Close(); }

void PosixOutput::ReleaseAll() {
  m_done = true;
  if (m_file != nullptr) m_file->Close();
  if (m_old != nullptr) m_old->Close();
  ForgetTemporaryName(m_temporarySlot);
  m_temporarySlot = -1;
  // Last, so that no other run takes the name while anything of this one
  // is still in the folder.
  m_lock->Release();
}

int PosixOutput::RemoveTemporary(int error) {
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  ReleaseAll();
  return error;
}

int PosixOutput::Close() {
  if (m_done) return 0;
  if (m_way == Way::kInPlace) {
    const int error = m_old->Close();
    ReleaseAll();
    return error;
  }
  // Unpublished: the new file goes, and the name stays as it was.
  m_file->Close();
  return RemoveTemporary(0);
}

int PosixOutput::LinkUnderTemporaryName() {
  const std::string self = "/proc/self/fd/" + std::to_string(m_file->Descriptor());
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    m_temporary = TemporaryNameBeside(m_path);
    m_temporarySlot = RememberTemporaryName(m_temporary.c_str());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    ForgetTemporaryName(m_temporarySlot);
    m_temporarySlot = -1;
    m_temporary.clear();
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

int PosixOutput::Publish() {
  if (m_done) return 0;
  if (m_way == Way::kInPlace) return Close();
  if (m_way == Way::kNameless && m_old == nullptr) {
    // A new output takes its name straight from the nameless file; linkat
    // never replaces, so a file that took the name meanwhile is kept.
    const std::string self = "/proc/self/fd/" + std::to_string(m_file->Descriptor());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int error = errno;
      ReleaseAll();
      return error;
    }
    const int closeError = m_file->Close();
    if (closeError != 0) {
      ::unlink(m_path.c_str());
      ReleaseAll();
      return closeError;
    }
    ReleaseAll();
    return 0;
  }
  if (m_way == Way::kNameless) {
    const int error = LinkUnderTemporaryName();
    if (error != 0) {
      ReleaseAll();
      return error;
    }
  }
  // Every error of the file is known before it has the name.
  const int closeError = m_file->Close();
  if (closeError != 0) return RemoveTemporary(closeError);
  const int renameError = m_old != nullptr ? (::rename(m_temporary.c_str(), m_path.c_str()) == 0 ? 0 : errno)
                                           : RenameWithoutReplacing(m_temporary.c_str(), m_path.c_str());
  if (renameError != 0) return RemoveTemporary(renameError);
  m_temporary.clear();
  ReleaseAll();
  return 0;
}

}  // namespace kelvane
