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
#include <set>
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
  // The blocks a text file takes for these files from its next Open on: the
  // system's by default, smaller ones so that a few bytes cross both.
  void SetBlocks(TextFileBlocks blocks) { m_blocks = blocks; }
  TextFileBlocks Blocks() override { return m_blocks; }

  std::unique_ptr<OsFile> OpenForReading(const char* path, OpenRefusal& refusal) override;
  using FileSystem::OpenForReading;
  std::unique_ptr<OsFile> CreateForWriting(const char* path, OpenRefusal& refusal) override;
  // Found when a file of exactly that name is there; it always can tell.
  SearchResult FindFile(const char* path) override;
  // Names are paths already: the name comes back as given.
  std::string MakeFullPath(std::string_view path) override { return std::string(path); }
  // Folders are names too, kept apart from the files: making one makes no
  // parents, and a name that a file has is no folder.
  bool MakeFolder(const char* path) override;
  std::unique_ptr<OsFile> CreateNewFile(const char* path) override;
  int RemoveFile(const char* path) override;
  bool EnterFolder(const char* path) override;

  // Whether path is a folder made through the seam.
  bool IsFolder(const std::string& path) const { return m_folders.count(path) != 0; }
  // Whether a file of that name is there.
  bool Has(const std::string& path) const { return m_files.count(path) != 0; }
  // The folder last entered; empty before any.
  const std::string& CurrentFolder() const { return m_current; }

 private:
  class File;

  struct Entry {
    std::string bytes;
    bool held = false;
  };

  std::unique_ptr<OsFile> Open(const char* path, bool forWriting);

  std::map<std::string, Entry> m_files;
  std::set<std::string> m_folders;
  std::string m_current;
  std::size_t m_readChunk = 0;
  TextFileBlocks m_blocks = FileSystem::Blocks();
};

}  // namespace kelvane::testing
