// Exclusive use of a file across processes, as the sharing modes of Windows
// gave it: a file open for writing in one process cannot be opened by any
// other, and a file open for reading can be read by others but not opened
// for writing. Inside one process the open-file registry keeps every second
// open out, whatever its kind.
//
// The locks are advisory: they keep out other runs of this program (and any
// program that takes the same locks), not an editor that takes none.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

namespace kelvane {

enum class FileLockKind {
  kShared,     // for reading: other readers may hold the file too
  kExclusive,  // for writing: nobody else may hold it
};

// Locks the whole file behind fd without ever waiting. fd must be open for
// reading for a shared lock and for writing for an exclusive one.
//
// The lock belongs to this open of the file, not to the process: it goes
// when the last descriptor of this open is closed, or when the process ends
// however it ends, and closing another descriptor of the same file leaves
// it be. A descriptor made by fork or dup shares it.
//
// False when another open of the file holds a lock that this one conflicts
// with, in this process or in another. True when the lock is held, and also
// where the file system keeps no locks at all: there the file is used as it
// would have been without them.
bool LockOpenFile(int fd, FileLockKind kind);

// The same with flock, which LockOpenFile falls back on where the kernel has
// no open-file-description locks. The two kinds of lock do not see each
// other, so every process must take the one LockOpenFile takes; this one is
// callable on its own so that the fallback can be tried on any kernel.
bool LockOpenFileWithFlock(int fd, FileLockKind kind);

}  // namespace kelvane
