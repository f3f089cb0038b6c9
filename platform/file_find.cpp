/*
 * Reduces one name lookup to two remembered flags, found and failed.
 */
#include "platform/file_find.h"

namespace kelvane {

bool CFileFind::FindFile(const char* path, unsigned /*flags*/) {
  // A null or empty path skips the search: not found, not failed.
  const SearchResult result = path == nullptr || *path == '\0' ? SearchResult{} : m_fileSystem->FindFile(path);
  m_found = result.found;
  m_failed = !result.found && result.osError != 0;
  return m_found;
}

}  // namespace kelvane
