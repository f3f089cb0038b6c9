// Buffered text files in text mode, the way the filter reads its input and
// keyword file and writes its output.
//
// Reading turns each CR LF into LF (also where the pair straddles the
// internal buffer), lets a lone CR through, and ends the file for good at the
// first Ctrl-Z (0x1A); every other byte, NUL and 0x80-0xFF included, passes.
// Writing turns each LF into CR LF and changes nothing else, through blocks
// of kWriteBufferSize bytes: each full block reaches the file on a thread of
// its own while the next one fills, and the last one at Close.
//
// Open reports failure as false and raises nothing. Read, write and close
// failures raise CFileException with the file's full path. Each open file is
// held for exclusive use: no other CStdioFile of the process can open it (by
// any of its names) until it is closed.
//
// The file and its full path come from the FileSystem the object is given
// (the system's own unless a test hands in another); everything here is the
// same on every system.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/block_reader.h"
#include "platform/block_writer.h"
#include "platform/file_system.h"

namespace kelvane {

class CStdioFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeCreate = 0x1000,
  };

  // fileSystem opens the file; it must outlive the object.
  explicit CStdioFile(FileSystem& fileSystem = DefaultFileSystem()) : m_fileSystem(&fileSystem) {}
  // An open file is closed, its buffer written out; a failure then is
  // swallowed, since an earlier failure is usually why the file is being
  // destroyed open.
  ~CStdioFile();
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // modeRead opens an existing regular file for reading. modeCreate |
  // modeWrite creates a regular file or empties an existing one. False, with
  // nothing open and nothing changed on disk, for an empty path, a missing
  // file, no access, anything that is not a regular file, a file already open
  // in this process, and (when creating) a symbolic link at the name or an
  // existing file without any write permission bit (see FileSystem). Never
  // blocks.
  bool Open(const char* path, unsigned flags);

  // Reads the next line piece into buffer: at most limit - 1 bytes, up to and
  // including a LF, and a NUL after them. Null, with the buffer untouched, at
  // the end of the file. When length is given it receives the number of bytes
  // read, which differs from strlen(buffer) when the piece holds a NUL; when
  // beforeNul is given it receives strlen(buffer), found while reading. Bytes
  // of the buffer after the terminator may change. A read failure raises at
  // once, also when the piece already had bytes: a piece cut short by an
  // error is never handed on as if it were whole.
  char* ReadString(char* buffer, unsigned limit, std::size_t* length = nullptr, std::size_t* beforeNul = nullptr);

  // The next piece when it is a whole line that ends CR LF, lies in the
  // block already read and holds no NUL and no Ctrl-Z: takes it and gives
  // its bytes as the file holds them, the CR LF included; contentLength
  // receives the number before the CR, at most limit - 2, so that the piece
  // ReadString would give is those bytes and a LF. The bytes stay in place
  // until the next ReadString or Close. Null, with nothing taken, for every
  // other piece, and at the end of the file; ReadString then reads it.
  //
  // A line is then looked at where it lies instead of being copied out: a
  // thread log is nearly all such lines, and a record of them is written
  // out again just as it was read (see WriteAsRead).
  const char* ReadCrLfLine(unsigned limit, std::size_t* contentLength);

  // The bytes of the block already read that no read has taken yet, as the
  // file holds them (CR LF still CR LF, NUL and Ctrl-Z as they are), and in
  // count their number: 0 at the end of the block, before the first read and
  // at the end of the file. They stay in place until the next ReadString or
  // Close, and neither ReadCrLfLine nor SkipUnread moves them.
  const char* UnreadBytes(std::size_t* count) const;

  // Takes the first count of the unread bytes as read. They must be lines
  // that ReadCrLfLine would give one after the other with the same limit
  // (each ends CR LF, holds no NUL and no Ctrl-Z, and is short enough): the
  // file is then where those calls would have left it.
  //
  // A caller that splits the block into lines itself takes a run of them at
  // once, instead of one call per line.
  void SkipUnread(std::size_t count);

  // The file's first bytes as stored (CR LF, NUL and Ctrl-Z as they are):
  // count of them, fewer only when the file is shorter or a read fails.
  // Only before the first read of a file opened with modeRead; empty
  // otherwise. The reads after it give every byte, and raise a failure met
  // while looking, just as they would have had nothing looked.
  std::string PeekStart(std::size_t count);

  // Writes every byte before the NUL, each LF as CR LF.
  void WriteString(const char* text);
  // Writes exactly length bytes, each LF as CR LF; NUL bytes included. The
  // failure to write a full block is raised by the WriteString that fills
  // the block after it, or else by WaitForWrites or Close.
  void WriteString(const char* bytes, std::size_t length);

  // Writes exactly length bytes unchanged: text that is already what
  // WriteString would make of it, such as lines that ReadCrLfLine gave
  // (each CR LF stays CR LF, and a lone CR stays a lone CR). Failures as for
  // WriteString.
  void WriteAsRead(const char* bytes, std::size_t length);

  // Waits until every full block has reached the file, and raises the
  // failure of one not raised before. The block being filled stays for
  // Close.
  void WaitForWrites();

  // Writes out the buffer and releases the file. The object counts as closed
  // before a failure is raised.
  void Close();

  bool IsOpen() const { return m_file != nullptr; }
  // The path as opened, made absolute by the file system (as given when it
  // cannot make it absolute).
  const std::string& GetFilePath() const { return m_path; }

 private:
  // Takes the next block read from the file, keeping the bytes from m_pos
  // on (at most one) before it. False at the end of the file; raises a read
  // error.
  bool Fill();
  // Copies bytes into the output block, handing it on whenever it fills.
  void AppendOutput(const char* from, std::size_t count);
  void StartWriting();
  void SubmitBlock();
  // Puts out count bytes; 0, or the error number of a failed write.
  int WriteAll(const char* bytes, std::size_t count);

  FileSystem* m_fileSystem;
  std::unique_ptr<OsFile> m_file;
  std::string m_path;

  bool m_atEnd = false;  // end of file or Ctrl-Z seen: every later read is null
  // Made with the first read; m_in holds the bytes m_pos to m_end of the
  // block being read.
  std::unique_ptr<BlockReader> m_reader;
  const char* m_in = nullptr;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;

  // Made with the first write; m_out is its block being filled.
  std::unique_ptr<BlockWriter> m_writer;
  char* m_out = nullptr;
  std::size_t m_outUsed = 0;
};

}  // namespace kelvane
