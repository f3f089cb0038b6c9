#include "platform/file_find.h"

namespace kelvane {

bool CFileFind::FindFile(const char* path, unsigned /*flags*/) {
  const SearchResult result = path == nullptr || *path == '\0' ? SearchResult{} : m_fileSystem->FindFile(path);
  m_found = result.found;
  m_failed = !result.found && result.osError != 0;
  return m_found;
}

bool MatchesWildcard(const char* name, const char* pattern) {
  // The classic backtracking match: on a mismatch, let the last '*' take one
  // more byte and try again from there.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace kelvane
