// The POSIX side of a first start: a folder made with its parents, a file
// made only where nothing has its name, a name removed, a folder entered.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"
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

std::unique_ptr<OsFile> PosixFileSystem::CreateNewFile(const char* path) {
  bool exists = false;
  return CreateNew(path, exists);
}

int PosixFileSystem::RemoveFile(const char* path) { return ::unlink(path) == 0 ? 0 : errno; }

bool PosixFileSystem::EnterFolder(const char* path) { return ::chdir(path) == 0; }

}  // namespace kelvane
