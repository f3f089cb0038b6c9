#include <windows.h>
#include <io.h>

#include <vector>

#include "platform/process.h"
#include "platform/wide_string.h"

namespace kelvane {

void PrepareProcessForFileErrors() {
  // A drive without its medium or a vanished network share would otherwise
  // stop the process with a system box that waits for an answer; turned
  // off, the call fails and the failure reaches the text-file layer.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::string ProgramFilePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "kelvane";
    if (length < path.size()) return WideToUtf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

bool IsInteractive(std::FILE* stream) {
  // Only a console has a console mode; _isatty would also say yes for NUL,
  // which is a character device too.
  const int fd = ::_fileno(stream);
  if (fd < 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace kelvane
