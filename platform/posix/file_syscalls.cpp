/*
 * Keeps one process-wide table of call pointers, filled with the kernel's own on first use.
 */
#include "platform/posix/file_syscalls.h"

#include <unistd.h>

namespace kelvane {

FileSyscalls DefaultFileSyscalls() { return FileSyscalls{::read, ::write, ::close}; }

FileSyscalls& ActiveFileSyscalls() {
  static FileSyscalls active = DefaultFileSyscalls();
  return active;
}

}  // namespace kelvane
