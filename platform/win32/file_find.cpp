// The Win32 side of the file search: the exact name is the file system's to
// judge (on Windows that ignores case, as opening the name does too). No
// Windows file name may hold '*', '?', '<', '>' or '"', and the system's
// pattern search takes each of them as a wildcard (the last three as the
// old DOS forms), so a name holding one finds nothing here, without asking
// the system: it never stands for other names. Only the errors that say
// nothing of the name is there count as a search that found nothing: any
// other failure leaves the search unable to tell.
#include <windows.h>

#include <cstring>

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
// can have (a character Windows refuses) or one too long.
bool MeansNothingThere(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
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

}  // namespace

SearchResult Win32FileSystem::FindFile(const char* path) {
  if (path == nullptr || *path == '\0') return {};
  if (std::strpbrk(LastComponent(path), "*?<>\"") != nullptr) return {};

  // The attributes of a link are its own, so a dangling link counts too.
  if (::GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return SearchResult{true, 0};
  const DWORD error = ::GetLastError();
  return MeansNothingThere(error) ? SearchResult{} : SearchResult{false, static_cast<int>(error)};
}

}  // namespace kelvane
