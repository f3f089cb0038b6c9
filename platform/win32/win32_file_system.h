// The Win32 side's FileSystem: opening and creating files (file_system.cpp),
// the file search (file_find.cpp), full paths (full_path.cpp) and the
// first start's folder and new file (folders.cpp).
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/win32/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kelvane {

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<OsFile> OpenForReading(const char* path, OpenRefusal& refusal) override;
  using FileSystem::OpenForReading;
  std::unique_ptr<OsFile> CreateForWriting(const char* path, OpenRefusal& refusal) override;
  SearchResult FindFile(const char* path) override;
  std::string MakeFullPath(std::string_view path) override;

  bool MakeFolder(const char* path) override;
  std::unique_ptr<OsFile> CreateNewFile(const char* path) override;
  int RemoveFile(const char* path) override;
  bool EnterFolder(const char* path) override;
};

}  // namespace kelvane
