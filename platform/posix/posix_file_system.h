// The POSIX side's FileSystem: opening and creating files (file_system.cpp),
// the file search (file_find.cpp), full paths (full_path.cpp) and the
// first start's folder and new file (folders.cpp).
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/posix/output_name_lock.h"
#include "platform/posix/posix_file.h"

namespace kelvane {

class PosixFileSystem final : public FileSystem {
 public:
  // nameless false makes every output under a temporary name, as on a file
  // system without nameless files, so that this way can be tried anywhere.
  explicit PosixFileSystem(bool nameless = true) : m_nameless(nameless) {}

  std::unique_ptr<OsFile> OpenForReading(const char* path, OpenRefusal& refusal) override;
  using FileSystem::OpenForReading;
  std::unique_ptr<OsFile> CreateForWriting(const char* path, OpenRefusal& refusal) override;
  SearchResult FindFile(const char* path) override;
  std::string MakeFullPath(std::string_view path) override;

  bool MakeFolder(const char* path) override;
  std::unique_ptr<OsFile> CreateNewFile(const char* path) override;
  int RemoveFile(const char* path) override;
  bool EnterFolder(const char* path) override;

 private:
  static std::unique_ptr<PosixFile> OpenOldOutput(const char* path, const struct stat& existing,
                                                  OpenRefusal::Kind& reason, int& osError);
  std::unique_ptr<OsFile> MakeOutput(const char* path, const std::string& folder, std::unique_ptr<OutputNameLock> lock,
                                     std::unique_ptr<PosixFile> old, const struct stat* existing, OpenRefusal& refusal);

  bool m_nameless;
};

}  // namespace kelvane
