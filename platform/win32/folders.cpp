// The Win32 side of a first start: a folder made with its parents, a name
// removed, a folder entered. The file made only where nothing has its name
// is in file_system.cpp, with the other opens.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "platform/win32/win32_file_system.h"

namespace kelvane {

bool Win32FileSystem::MakeFolder(const char* path) {
  // Each folder on the way, then the last; one that is there already (or a
  // drive, or a share) is no failure, and whatever else stands in the way
  // shows in the last look.
  const std::wstring folder = Utf8ToWide(path);
  for (std::size_t separator = folder.find_first_of(L"\\/", 1); separator != std::wstring::npos;
       separator = folder.find_first_of(L"\\/", separator + 1)) {
    ::CreateDirectoryW(folder.substr(0, separator).c_str(), nullptr);
  }
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int Win32FileSystem::RemoveFile(const char* path) {
  return ::DeleteFileW(Utf8ToWide(path).c_str()) ? 0 : static_cast<int>(::GetLastError());
}

bool Win32FileSystem::EnterFolder(const char* path) { return ::SetCurrentDirectoryW(Utf8ToWide(path).c_str()) != 0; }

}  // namespace kelvane
