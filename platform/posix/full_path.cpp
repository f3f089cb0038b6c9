// The POSIX side of full paths: the current folder and the name joined by
// one '/', nothing resolved.
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace kelvane {

std::string PosixFileSystem::MakeFullPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::vector<char> folder(256);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::string(path);
    folder.resize(folder.size() * 2);
  }
  std::string full(folder.data());
  if (full.empty() || full.back() != '/') full += '/';
  full += path;
  return full;
}

}  // namespace kelvane
