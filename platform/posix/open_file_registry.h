// Exclusive use of open files across the whole process, a detail of the
// POSIX side of the file layer.
//
// Windows opened every file with a sharing mode that kept any second open of
// it out; POSIX has no such thing, so the text-file layer keeps its own list
// of the files it holds open. A file is known by device and inode, so a second
// name for it (a hard link, a symbolic link, "./x" beside "x") is caught too.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include <sys/types.h>

namespace kelvane {

struct FileIdentity {
  dev_t device;
  ino_t inode;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// True when an OsFile of this process holds the file now.
bool IsFileOpen(const FileIdentity& id);

// Records the file as open. False when the file is already open, or when the
// fixed table is full; nothing is recorded then.
bool ClaimFile(const FileIdentity& id);

// Forgets one claim of the file; a file that was never claimed is ignored.
void ReleaseFile(const FileIdentity& id);

}  // namespace kelvane
