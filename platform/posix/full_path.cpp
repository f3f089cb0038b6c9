#include "platform/full_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kelvane {

std::string MakeFullPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::vector<char> directory(256);
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) return std::string(path);
    directory.resize(directory.size() * 2);
  }
  std::string full(directory.data());
  if (full.empty() || full.back() != '/') full += '/';
  full += path;
  return full;
}

}  // namespace kelvane
