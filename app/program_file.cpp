#include "app/program_file.h"

#ifdef _WIN32
#include <windows.h>

#include "app/win32/wide_text.h"
#else
#include <unistd.h>
#endif

#include <string_view>

#include "platform/path_split.h"

namespace kelvane {

#ifdef _WIN32
std::string ProgramFilePath() {
  // The system cuts a path that does not fit without failing: the buffer
  // grows until it does fit.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "kelvane";
    if (n < buffer.size()) {
      buffer.resize(n);
      return Utf8FromWide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}
#else
std::string ProgramFilePath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "kelvane";
  return std::string(buffer, static_cast<std::size_t>(n));
}
#endif

std::string ProgramName(const std::string& programPath) {
  char fname[kMaxFname];
  _splitpath(programPath.c_str(), nullptr, nullptr, fname, nullptr);
  return fname;
}

std::string HelpFilePath(const std::string& programPath) {
  // The path is cut at its extension by hand rather than rebuilt from its
  // parts, so that no part of a long path is shortened on the way.
  char ext[kMaxExt];
  _splitpath(programPath.c_str(), nullptr, nullptr, nullptr, ext);
  std::string_view path = programPath;
  path.remove_suffix(std::string_view(ext).size());
  return std::string(path) + ".HLP";
}

std::string HelpUnavailableText(const std::string& helpFile) {
  return "ヘルプ ファイル \"" + helpFile + "\" を表示できません。ヘルプ ビューアがありません。";
}

}  // namespace kelvane
