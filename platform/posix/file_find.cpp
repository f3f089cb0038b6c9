// The POSIX side of the file search. The system answers for the exact name;
// the wildcards are matched here over the folder's entries. Only "no such
// entry" and "no such folder" count as nothing there: any other failure
// leaves the search unable to tell.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_find.h"
#include "platform/posix/posix_file_system.h"

namespace kelvane {
namespace {

// True when a failed lookup of a name means that nothing of it exists: no
// entry of that name, a folder part that is missing or no folder, or a name
// longer than any entry can have.
bool MeansNothingThere(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

SearchResult Lookup(int error) { return MeansNothingThere(error) ? SearchResult{} : SearchResult{false, error}; }

}  // namespace

SearchResult PosixFileSystem::FindFile(const char* path) {
  if (path == nullptr || *path == '\0') return {};

  struct stat st {};
  if (::lstat(path, &st) == 0) return SearchResult{true, 0};
  const int exactError = errno;

  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (*name == '\0' || std::strpbrk(name, "*?") == nullptr) return Lookup(exactError);

  const std::string folder = slash ? std::string(path, slash - path + 1) : std::string("./");
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return Lookup(errno);
  SearchResult result;
  for (;;) {
    // readdir gives null both at the end and on a failure; only a failure
    // sets errno.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      result.osError = errno;
      break;
    }
    if (MatchesWildcard(entry->d_name, name)) {
      result.found = true;
      break;
    }
  }
  ::closedir(dir);
  return result;
}

}  // namespace kelvane
