// The Win32 side of the file search. The exact name is the file system's to
// judge (on Windows that ignores case, as opening the name does too); the
// wildcards are matched here, byte for byte over the UTF-8 names, so that
// '*' and '?' mean the same on both systems and never match a name's 8.3
// short form the way the system's own pattern search does. Only the errors
// that say nothing of the name is there count as a search that found
// nothing: any other failure leaves the search unable to tell.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/file_find.h"
#include "platform/wide_string.h"
#include "platform/win32/win32_file_system.h"

namespace kelvane {
namespace {

// The last component of path: after the last '\' or '/', or after the drive
// of a drive-relative name such as "C:x".
const char* LastComponent(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1)) name = p + 1;
  }
  return name;
}

// True when a failed lookup means that nothing of the name exists: no such
// file, folder or drive, a folder part that is a file, a name that no entry
// can have (a wildcard, a character Windows refuses) or one too long.
bool MeansNothingThere(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return true;
    default:
      return false;
  }
}

SearchResult Lookup(DWORD error) {
  return MeansNothingThere(error) ? SearchResult{} : SearchResult{false, static_cast<int>(error)};
}

}  // namespace

SearchResult Win32FileSystem::FindFile(const char* path) {
  if (path == nullptr || *path == '\0') return {};

  // The attributes of a link are its own, so a dangling link counts too.
  if (::GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return SearchResult{true, 0};
  const DWORD exactError = ::GetLastError();

  const char* name = LastComponent(path);
  if (*name == '\0' || std::strpbrk(name, "*?") == nullptr) return Lookup(exactError);

  const std::wstring folder = Utf8ToWide(std::string_view(path, static_cast<std::size_t>(name - path)));
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return Lookup(::GetLastError());
  SearchResult result;
  for (;;) {
    if (MatchesWildcard(WideToUtf8(entry.cFileName).c_str(), name)) {
      result.found = true;
      break;
    }
    if (!::FindNextFileW(search, &entry)) {
      result = Lookup(::GetLastError());
      break;
    }
  }
  ::FindClose(search);
  return result;
}

}  // namespace kelvane
