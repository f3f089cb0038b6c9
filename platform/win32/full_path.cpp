// Full paths the way Windows itself makes them for a dropped file: the
// current directory (or the drive's) joined to the name, "." and ".."
// taken away and '/' turned into '\', without looking at the disk.
#include <windows.h>

#include <vector>

#include "platform/wide_string.h"
#include "platform/win32/win32_file_system.h"

namespace kelvane {

std::string Win32FileSystem::MakeFullPath(std::string_view path) {
  if (path.empty()) return {};
  const std::wstring wide = Utf8ToWide(path);
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::string(path);
    if (length < full.size()) return WideToUtf8(std::wstring_view(full.data(), length));
    // Too small: length is the size needed, its terminator included.
    full.resize(length);
  }
}

}  // namespace kelvane
