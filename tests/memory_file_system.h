// Files held in memory behind the file seam, for the tests that read a file
// in many small pieces: each read asks for at most the chunk given, so that
// pieces and CR LF pairs straddle the reader's buffer, without a system call
// for each one.
//
// A file is put in whole and read back as it was put; a file created
// through the seam holds what was written to it, from its creation on. As
// on the system, a file that one of its OsFiles holds now cannot be opened
// again until it is released. Paths are names, taken as they stand. Its
// files are opened from one thread at a time; each may then be read or
// written from another.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kelvane::testing {

class MemoryFileSystem : public FileSystem {
 public:
  // Puts a file of these bytes at path, in place of any there.
  void Put(const std::string& path, std::string bytes);
  // The bytes of the file at path; empty when there is none.
  std::string Content(const std::string& path) const;

  // Each read gives at most chunk bytes (1 or more; 0 takes the cap away).
  void SetReadChunk(std::size_t chunk) { m_readChunk = chunk; }

  std::unique_ptr<OsFile> OpenForReading(const char* path) override;
  std::unique_ptr<OsFile> CreateForWriting(const char* path, OpenRefusal& refusal) override;
  // Found when a file of exactly that name is there; it always can tell.
  SearchResult FindFile(const char* path) override;
  // Names are paths already: the name comes back as given.
  std::string MakeFullPath(std::string_view path) override { return std::string(path); }

 private:
  class File;

  struct Entry {
    std::string bytes;
    bool held = false;
  };

  std::unique_ptr<OsFile> Open(const char* path, bool forWriting);

  std::map<std::string, Entry> m_files;
  std::size_t m_readChunk = 0;
};

}  // namespace kelvane::testing
