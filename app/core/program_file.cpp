/*
 * Derives the program's name and the help page's path from the program path by string work alone,
 * without checking that the page exists.
 */
#include "app/core/program_file.h"

#include <string>
#include <string_view>

#include "platform/path_split.h"

namespace kelvane {

std::string ProgramName(const std::string& programPath) {
  char fname[kFnameSize];
  _splitpath(programPath.c_str(), nullptr, nullptr, fname, nullptr);
  return fname;
}

std::string HelpPagePath(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  // A path without a slash is taken relative to the current directory, giving
  // "./../share/kelvane/help/kelvane.html".
  const std::string dir = slash == std::string::npos ? "." : programPath.substr(0, slash);
  return dir + "/../share/kelvane/help/kelvane.html";
}

std::string HelpPageUnavailableText(const std::string& helpPage) {
  return "ヘルプ ページ \"" + helpPage + "\" を開けません。";
}

}  // namespace kelvane
