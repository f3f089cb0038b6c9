// The POSIX side of the file search: the system answers for the name as it
// stands, '*' and '?' included, since they are bytes a file name may hold.
// Only "no such entry" and "no such folder" count as nothing there: any
// other failure leaves the search unable to tell.
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_find.h"
#include "platform/posix/posix_file_system.h"

namespace kelvane {
namespace {

// True when a failed lookup of a name means that nothing of it exists: no
// entry of that name, a folder part that is missing or no folder, or a name
// longer than any entry can have.
bool MeansNothingThere(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

}  // namespace

SearchResult PosixFileSystem::FindFile(const char* path) {
  if (path == nullptr || *path == '\0') return {};
  // lstat, so that a link counts as itself: a dangling one is something of
  // the name too.
  struct stat st {};
  if (::lstat(path, &st) == 0) return SearchResult{true, 0};
  const int error = errno;
  return MeansNothingThere(error) ? SearchResult{} : SearchResult{false, error};
}

}  // namespace kelvane
