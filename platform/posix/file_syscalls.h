// The three kernel calls through which every text file reads, writes and
// closes once it is open.
//
// They sit behind a table of function pointers so that a test can make any
// one of them fail on purpose, at a chosen call, and watch the failure travel
// the same road a real EIO or ENOSPC would. Production code never changes the
// table; a test that does puts the defaults back when it ends (see
// ScopedFileSyscalls).
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include <sys/types.h>

namespace kelvane {

struct FileSyscalls {
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*close)(int fd);
};

// The table in force for every CStdioFile of the process.
FileSyscalls& ActiveFileSyscalls();

// The kernel's own calls.
FileSyscalls DefaultFileSyscalls();

// Installs a table for the lifetime of the object and restores the previous
// one afterwards.
class ScopedFileSyscalls {
 public:
  explicit ScopedFileSyscalls(const FileSyscalls& replacement)
      : m_saved(ActiveFileSyscalls()) {
    ActiveFileSyscalls() = replacement;
  }
  ~ScopedFileSyscalls() { ActiveFileSyscalls() = m_saved; }
  ScopedFileSyscalls(const ScopedFileSyscalls&) = delete;
  ScopedFileSyscalls& operator=(const ScopedFileSyscalls&) = delete;

 private:
  FileSyscalls m_saved;
};

}  // namespace kelvane
