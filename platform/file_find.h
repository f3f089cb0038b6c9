// Looking up whether something of a given name exists, as the overwrite
// question needs it.
#pragma once

#include "platform/file_system.h"

namespace kelvane {

class CFileFind {
 public:
  // fileSystem makes the search; it must outlive the object.
  explicit CFileFind(FileSystem& fileSystem = DefaultFileSystem()) : m_fileSystem(&fileSystem) {}

  // True when the path's folder holds an entry of the path's last
  // component, looked up as itself, as FileSystem::FindFile tells it. False when nothing of the
  // name exists, and also when the search could not tell: SearchFailed()
  // says which. The second argument is accepted and unused.
  bool FindFile(const char* path, unsigned flags = 0);

  // True when the last FindFile could not tell whether anything of the name
  // exists (a folder that may not be read, a failing disk).
  bool SearchFailed() const { return m_failed; }

  // Releases the search. It keeps nothing open between calls, so this only
  // marks it finished.
  void Close() {
    m_found = false;
    m_failed = false;
  }

 private:
  FileSystem* m_fileSystem;
  bool m_found = false;
  bool m_failed = false;
};

}  // namespace kelvane
