// The claim of one run on the name of the output it makes, across
// processes: while one process holds it, no other (nor this one) can make a
// file for that name. It is a kernel object, an abstract unix socket keyed by
// the output's folder (device and inode) and name, so that it leaves nothing
// in the user's folder and goes with its process, however that ends.
//
// It binds the processes of one network namespace: two runs in different
// containers that share a folder do not see each other's claims. Where the
// kernel has no abstract sockets (systems other than Linux) every claim is
// granted.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include <sys/types.h>

#include <string_view>

namespace kelvane {

class OutputNameLock {
 public:
  enum class Result {
    kHeld,
    kHeldInThisProcess,  // another claim of this process has the name
    kHeldByAnother,      // another process has it
    kFailed,             // the system refused; error says why
  };

  OutputNameLock() = default;
  ~OutputNameLock() { Release(); }
  OutputNameLock(const OutputNameLock&) = delete;
  OutputNameLock& operator=(const OutputNameLock&) = delete;

  // Claims name (one path component) in the folder of that device and inode,
  // without waiting. error receives the system's error number for kFailed.
  Result Take(dev_t folderDevice, ino_t folderInode, std::string_view name, int& error);

  // Gives the claim up; one never taken is ignored.
  void Release();

 private:
  int m_fd = -1;
  unsigned long long m_key = 0;
};

}  // namespace kelvane
