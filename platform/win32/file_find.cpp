// The Win32 side of the file search. The exact name is the file system's to
// judge (on Windows that ignores case, as opening the name does too); the
// wildcards are matched here, byte for byte over the UTF-8 names, so that
// '*' and '?' mean the same on both systems and never match a name's 8.3
// short form the way the system's own pattern search does.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/file_find.h"
#include "platform/wide_string.h"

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

}  // namespace

bool CFileFind::FindFile(const char* path, unsigned /*flags*/) {
  m_found = false;
  if (path == nullptr || *path == '\0') return false;

  // The attributes of a link are its own, so a dangling link counts too.
  if (::GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return m_found = true;

  const char* name = LastComponent(path);
  if (*name == '\0' || std::strpbrk(name, "*?") == nullptr) return false;

  const std::wstring directory = Utf8ToWide(std::string_view(path, static_cast<std::size_t>(name - path)));
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      ::FindFirstFileExW((directory + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (MatchesWildcard(WideToUtf8(entry.cFileName).c_str(), name)) {
      m_found = true;
      break;
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return m_found;
}

}  // namespace kelvane
