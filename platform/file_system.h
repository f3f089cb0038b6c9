// The one seam between the file layer and the operating system: a
// FileSystem opens files, looks names up, makes full paths, and makes the
// folder and the first file of a first start; an OsFile
// reads, writes and releases one open file.
//
// Everything above this header (CStdioFile, CFileFind, the filter, the front
// ends) is the same on every system; the system's own side lives in
// platform/posix/ or platform/win32/ and is chosen by the build. A test hands
// CStdioFile, CFileFind or a whole run a FileSystem of its own that wraps
// DefaultFileSystem() to make any call fail.
//
// Error numbers are the system's own (errno on POSIX, GetLastError() on
// Windows); code above the seam only passes them on and never tests them.
//
// Across processes, a file open for reading can still be opened by another
// process for reading, never for writing, and a file open for writing cannot
// be opened by another process at all; such an open is null, as for a file
// this process holds. On POSIX that is kept by locks, which bind only the
// programs that take them (an editor is not kept out); on Windows by the
// system's sharing, which binds every program.
//
// A file made for writing is no file under its name until it is published:
// it is written without a name, or under a temporary one in its own folder,
// and Publish gives it its name, in place of an old file of that name, in
// one step. Until then the name stays as it was, whatever happens to the
// run, and a file that is released unpublished is gone with its bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelvane {

// What one read or write did: the bytes it moved, and the system's error
// number when it failed (0 when it did not).
struct OsResult {
  std::size_t bytes = 0;
  int osError = 0;
};

// The blocks a text file (CStdioFile) reads a file in and writes one out in,
// in bytes, each 1 or more.
struct TextFileBlocks {
  std::size_t read;
  std::size_t write;
};

// What a search for a name found: whether something of that name exists,
// and the system's error number when the search could not tell (found is
// false then).
struct SearchResult {
  bool found = false;
  int osError = 0;
};

// Why an open gave null, as far as the system's side tells: the run names
// it to the user in its own words, or in the system's (osError).
struct OpenRefusal {
  enum Kind {
    kUntold,      // the file system gave no reason
    kMissing,     // nothing of that name (or a folder on the way is missing)
    kFolder,      // a folder of that name
    kNotRegular,  // something else that is no regular file: a FIFO, a device
    kLink,        // a symbolic link, which is never written through
    kReadOnly,    // a file without any write permission bit
    kInUse,       // another process (another run) has it open
    kOpenInRun,   // this process has it open already, by this or another name
    kSystem,      // the system refused it: osError tells why
  };
  Kind kind = kUntold;
  int osError = 0;
};

// One open file of the system, held for exclusive use until it is released.
class OsFile {
 public:
  // Releases the file if Close has not, and reports nothing.
  virtual ~OsFile() = default;
  OsFile() = default;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Reads at most count (1 or more) bytes from the file's position. Bytes
  // 0 and osError 0 is the end of the file; a failure moves no bytes and has
  // osError set. A call that a signal interrupts is retried here.
  virtual OsResult Read(void* buffer, std::size_t count) = 0;

  // Writes at most count (1 or more) bytes at the file's position; fewer is
  // a short write, and the caller writes the rest with another call. A call
  // that moves nothing always has osError set, so that a caller's loop ends.
  virtual OsResult Write(const void* buffer, std::size_t count) = 0;

  // Releases the file and gives 0, or the system's error number when the
  // release itself failed (data written before may then be lost). A file
  // open for writing that no longer has any name (its last name, or its
  // folder, was removed while it was open) is lost: its Close gives an error
  // number too (ENOENT on POSIX). The file is released either way; no call
  // but destruction follows.
  //
  // A file made by CreateForWriting and not published is discarded here:
  // its bytes are gone and its name is as it was before it was made. The
  // one file that cannot be discarded is an old output written in place
  // (see CreateForWriting), which keeps what was written to it.
  virtual int Close() = 0;

  // Gives a file made by CreateForWriting its name, replacing what the name
  // held, then releases it; 0, or the system's error number when it could
  // not (the name is then as it was, and nothing of the file is left). A
  // file opened for reading is just released. No call but destruction
  // follows.
  virtual int Publish() { return Close(); }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // An existing regular file, open for reading, or null with nothing open.
  // Null too for anything that is not a regular file (it is never opened,
  // so a FIFO or a device cannot make this wait) and for a file that an
  // OsFile of this process holds now, by any of its names. When null,
  // refusal says why, as CreateForWriting's does.
  virtual std::unique_ptr<OsFile> OpenForReading(const char* path, OpenRefusal& refusal) = 0;
  // The same, for a caller that needs no reason.
  std::unique_ptr<OsFile> OpenForReading(const char* path) {
    OpenRefusal ignored;
    return OpenForReading(path, ignored);
  }

  // A new, empty regular file for path, open for writing only, that takes
  // the name only when it is published (see OsFile::Publish); or null with
  // nothing open and nothing changed on disk, and refusal saying why. Null
  // for a symbolic link at the name (never followed, not even a dangling
  // one; on Windows any reparse point, a junction too), anything that is not
  // a regular file, an existing file without any write permission bit (on
  // Windows: read-only) or that cannot be opened for writing, a file that an
  // OsFile of this process holds now, and a name that another process makes
  // a file for at the same time (until that file is published or released,
  // or its process ends, however it ends). The checks are those of the name
  // as it is when the file is made.
  //
  // A published file replacing an old one is a new file, with the old one's
  // permissions (and its owner and group, where the user may give them):
  // another hard link of the old file keeps the old bytes. Where the folder
  // cannot take a new file but an old file of the name can be written, the
  // old file is emptied and written in place: the one case where a failed
  // or killed run leaves a cut-short file under the name.
  virtual std::unique_ptr<OsFile> CreateForWriting(const char* path, OpenRefusal& refusal) = 0;

  // Whether the path's folder holds an entry of the path's last component:
  // a file, a folder, a hidden entry or a dangling link alike. The name is
  // looked up as itself, as the file system compares names (on Windows
  // without regard to case): '*' and '?' are no wildcards. On POSIX they are
  // bytes of a name like any other; on Windows no name may hold them (nor
  // '<', '>' or '"'), so such a path finds nothing. '/' separates folders,
  // on Windows '\' and a drive's "C:" too; a path without one names an
  // entry of the current folder. An empty path finds nothing.
  //
  // Not found with osError 0 means the system said that nothing of the name
  // is there (no such entry, no such folder, a name longer than any entry
  // can have). Where it could not tell (a folder that may not be searched or
  // read, a failing disk) osError is set: something of the name may exist.
  virtual SearchResult FindFile(const char* path) = 0;

  // The absolute path of path, made the way a dropped file's path looks on
  // the system. On POSIX the current folder and the name are joined by one
  // '/', nothing resolved, so a symbolic link or ".." in the name stays as
  // the user gave it, and an absolute path comes back unchanged. On Windows
  // the system makes it as it does for a dropped file: "." and ".." taken
  // away and '/' turned into '\', without looking at the disk. An empty path
  // stays empty. When the system cannot make one (the current folder was
  // removed) the name comes back as given: it still names the same file for
  // as long as the current folder stays, and a full path serves only to name
  // a file to the user.
  virtual std::string MakeFullPath(std::string_view path) = 0;

  // The blocks a text file takes for the files of this FileSystem: the
  // system's own take kReadBufferSize and kWriteBufferSize. Files that a
  // test holds may take smaller ones, so that a few bytes cross the edges of
  // both blocks.
  virtual TextFileBlocks Blocks();

  // The calls of a program's first start, which makes its own folder and the
  // first file in it.

  // Makes the folder path and every missing folder above it. True when path
  // is a folder afterwards, one that was there already included (a link to
  // a folder counts as one); false when something else has a name on the
  // way, or a folder could not be made.
  virtual bool MakeFolder(const char* path) = 0;

  // A regular file made new at path, open for writing only, as an OsFile of
  // CreateForWriting is; or null with nothing changed where anything has the
  // name already (a file, a folder, a link, not even a dangling one is
  // followed) or the folder refuses the file. Of two processes that make the
  // same name at once, exactly one gets the file.
  virtual std::unique_ptr<OsFile> CreateNewFile(const char* path) = 0;

  // Removes the name path (a link itself, never what it points to); 0, or
  // the system's error number when nothing was removed.
  virtual int RemoveFile(const char* path) = 0;

  // Makes the folder path the process's current folder, from which relative
  // names are taken; false, with the current folder unchanged, when it
  // cannot be entered.
  virtual bool EnterFolder(const char* path) = 0;
};

// The operating system's own files; lives as long as the process.
FileSystem& DefaultFileSystem();

// The system's description of an error number, for the end of an error
// message ("No space left on device").
std::string DescribeOsError(int osError);

// The error number reported for a write that the device took none of
// without saying why: the disk is taken to be full.
int OsErrorOfFullDisk();

// Whether an error number says that the disk, or the user's share of it,
// is full (ENOSPC and EDQUOT on POSIX; ERROR_DISK_FULL and
// ERROR_HANDLE_DISK_FULL on Windows).
bool IsFullDiskError(int osError);

}  // namespace kelvane
