#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/file_find.h"

namespace kelvane {

bool CFileFind::FindFile(const char* path, unsigned /*flags*/) {
  m_found = false;
  if (path == nullptr || *path == '\0') return false;

  struct stat st {};
  if (::lstat(path, &st) == 0) return m_found = true;

  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (*name == '\0' || std::strpbrk(name, "*?") == nullptr) return false;

  std::string directory = slash ? std::string(path, slash - path + 1) : std::string("./");
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    if (MatchesWildcard(entry->d_name, name)) {
      m_found = true;
      break;
    }
  }
  ::closedir(dir);
  return m_found;
}

}  // namespace kelvane
