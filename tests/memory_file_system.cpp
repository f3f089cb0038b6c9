/*
 * Keeps files as byte strings keyed by path, and folders as a set of names, behind the same calls
 * a real file system answers. Both ways of opening, and the creation of a new file, go through
 * Open, which finds or adds the entry and wraps it in a File. That File marks the entry as held
 * until it is closed or destroyed, and a held entry cannot be opened again.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvane::testing {

// One open file: reads from its position onwards, or writes at its end.
class MemoryFileSystem::File final : public OsFile {
 public:
  // Keeps a pointer into the map, so the entry must stay there until Release.
  File(MemoryFileSystem& files, Entry& entry) : m_files(files), m_entry(&entry) { m_entry->held = true; }
  ~File() override { Release(); }

  OsResult Read(void* buffer, std::size_t count) override {
    const std::string& bytes = m_entry->bytes;
    // A nonzero chunk size forces short reads, so callers must loop.
    if (m_files.m_readChunk != 0) count = std::min(count, m_files.m_readChunk);
    // The inner min keeps the subtraction from wrapping below zero. With 5 bytes, position 3 and
    // count 10, n is 2; the next read gives 0, the end of the file.
    const std::size_t n = std::min(count, bytes.size() - std::min(m_position, bytes.size()));
    if (n > 0) std::memcpy(buffer, bytes.data() + m_position, n);
    m_position += n;
    return OsResult{n, 0};
  }

  OsResult Write(const void* buffer, std::size_t count) override {
    m_entry->bytes.append(static_cast<const char*>(buffer), count);
    return OsResult{count, 0};
  }

  int Close() override {
    Release();
    return 0;
  }

 private:
  void Release() {
    // Close and the destructor both come here, so the second call must do nothing.
    if (m_entry == nullptr) return;
    m_entry->held = false;
    m_entry = nullptr;
  }

  MemoryFileSystem& m_files;
  Entry* m_entry;
  std::size_t m_position = 0;
};

void MemoryFileSystem::Put(const std::string& path, std::string bytes) { m_files[path].bytes = std::move(bytes); }

std::string MemoryFileSystem::Content(const std::string& path) const {
  const auto found = m_files.find(path);
  return found == m_files.end() ? std::string() : found->second.bytes;
}

std::unique_ptr<OsFile> MemoryFileSystem::OpenForReading(const char* path, OpenRefusal& refusal) {
  std::unique_ptr<OsFile> file = Open(path, false);
  refusal = OpenRefusal{};
  return file;
}

std::unique_ptr<OsFile> MemoryFileSystem::CreateForWriting(const char* path, OpenRefusal& refusal) {
  std::unique_ptr<OsFile> file = Open(path, true);
  // Writing creates a missing name, so for a nonempty path null means the entry is held.
  refusal = OpenRefusal{file == nullptr ? OpenRefusal::kOpenInRun : OpenRefusal::kUntold, 0};
  return file;
}

SearchResult MemoryFileSystem::FindFile(const char* path) {
  return SearchResult{path != nullptr && m_files.count(path) != 0, 0};
}

bool MemoryFileSystem::MakeFolder(const char* path) {
  if (m_files.count(path) != 0) return false;
  m_folders.insert(path);
  return true;
}

std::unique_ptr<OsFile> MemoryFileSystem::CreateNewFile(const char* path) {
  if (*path == '\0' || m_files.count(path) != 0 || m_folders.count(path) != 0) return nullptr;
  return Open(path, true);
}

int MemoryFileSystem::RemoveFile(const char* path) { return m_files.erase(path) != 0 ? 0 : ENOENT; }

bool MemoryFileSystem::EnterFolder(const char* path) {
  if (m_folders.count(path) == 0) return false;
  m_current = path;
  return true;
}

std::unique_ptr<OsFile> MemoryFileSystem::Open(const char* path, bool forWriting) {
  if (path == nullptr || *path == '\0') return nullptr;
  auto found = m_files.find(path);
  if (found == m_files.end()) {
    if (!forWriting) return nullptr;
    found = m_files.emplace(path, Entry{}).first;
  }
  Entry& entry = found->second;
  // Tested before the clear, so a refused open leaves the bytes alone.
  if (entry.held) return nullptr;
  if (forWriting) entry.bytes.clear();
  return std::make_unique<File>(*this, entry);
}

}  // namespace kelvane::testing
