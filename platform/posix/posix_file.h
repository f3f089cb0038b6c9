// The POSIX side's OsFile: one descriptor and its claim in the open-file
// registry, given up together.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include "platform/file_system.h"
#include "platform/posix/open_file_registry.h"

namespace kelvane {

class PosixFile final : public OsFile {
 public:
  // Takes over fd and the claim on id that the caller has made (a file that
  // was never claimed is fine: releasing it is then a no-op). A file written
  // for the user (mustKeepName) must still have a name when it is closed:
  // one whose last name was removed meanwhile (its folder deleted under the
  // run) is lost with everything written to it, and Close reports that.
  PosixFile(int fd, const FileIdentity& id, bool mustKeepName = false)
      : m_fd(fd), m_id(id), m_mustKeepName(mustKeepName) {}
  ~PosixFile() override;

  OsResult Read(void* buffer, std::size_t count) override;
  OsResult Write(const void* buffer, std::size_t count) override;
  int Close() override;

  // The descriptor, -1 once closed; it stays the file's.
  int Descriptor() const { return m_fd; }

 private:
  int m_fd;
  FileIdentity m_id;
  bool m_mustKeepName;
};

}  // namespace kelvane
