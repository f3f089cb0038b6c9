/*
 * Finds the running executable through /proc and derives its name and help page from that path.
 */
#include "app/program_file.h"

#include <unistd.h>

#include "platform/path_split.h"

namespace kelvane {

std::string ProgramFilePath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "kelvane";
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string ProgramName(const std::string& programPath) {
  char fname[kMaxFname];
  _splitpath(programPath.c_str(), nullptr, nullptr, fname, nullptr);
  return fname;
}

std::string HelpPagePath(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  // The bare fallback "kelvane" has no slash and gives "./../share/kelvane/help/kelvane.html".
  const std::string dir = slash == std::string::npos ? "." : programPath.substr(0, slash);
  return dir + "/../share/kelvane/help/kelvane.html";
}

}  // namespace kelvane
