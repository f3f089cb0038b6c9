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
// A file created for writing takes its name only at Close, once every byte
// is written and every error known (see FileSystem::CreateForWriting): a
// file destroyed or discarded before is gone, and the name is as it was. A
// run that makes several outputs flushes each, then closes each, so that
// none is published while another may still fail.
//
// The file and its full path come from the FileSystem the object is given
// (the system's own unless a test hands in another); everything here is the
// same on every system.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/block_reader.h"
#include "platform/block_writer.h"
#include "platform/file_system.h"
#include "platform/simd_level.h"

namespace kelvane {

struct BlockLines;
struct TextKernels;

// A view of whole lines of a file's read block, as PeekLines gives them.
// Line i's content (its bytes before the line end) runs from Start(i) to
// ContentEnd(i) in bytes, as the file holds it; its piece, as ReadString
// gives it, is that content and a LF. Nothing but a line end (the bytes of
// kLineEndBytes) lies between one line's content and the next one's.
//
// The view lies in the file's block: it holds until the file reads its next
// block (a PeekLines or ReadString past the bytes of this one, or Close).
// A Debug build aborts when a view is read after that.
class LineRun {
 public:
  static constexpr std::size_t kMaxLines = 2048;
  static constexpr const char* kLineEndBytes = "\r\n";

  // The line ends are left unset: PeekLines sets those of the lines it
  // gives, and a view costs no stores of the rest.
  // cppcheck-suppress uninitMemberVar
  LineRun() = default;
  // A view points into itself or into the file's block.
  LineRun(const LineRun&) = delete;
  LineRun& operator=(const LineRun&) = delete;

  std::size_t Count() const { return m_count; }
  // The lines' bytes, from the first line's start.
  const char* Bytes() const { return Checked(m_bytes); }
  std::size_t Start(std::size_t i) const { return i == 0 ? 0 : LineEnd(i - 1); }
  std::size_t ContentEnd(std::size_t i) const { return Checked(m_contentEndOf[i] - m_base); }
  // One past line i's LF.
  std::size_t LineEnd(std::size_t i) const { return Checked(m_lineEndOf[i] - m_base); }
  // Lines that end CR LF.
  std::size_t CrLfLines() const { return m_crLfLines; }
  // Copies line i's piece to to, with a NUL after it (at most the limit it
  // was read with), and gives its length.
  std::size_t CopyPiece(std::size_t i, char* to) const;

 private:
  friend class CStdioFile;

  template <typename T>
  T Checked(T value) const {
    // The file's count of the blocks it has taken moves on with each one.
    assert(m_block != nullptr && *m_block == m_blockNumber && "a line run read after its block was refilled");
    return value;
  }

  const char* m_bytes = nullptr;
  std::size_t m_count = 0;
  std::size_t m_crLfLines = 0;
  const uint64_t* m_block = nullptr;  // the file's count of blocks taken
  uint64_t m_blockNumber = 0;         // its value for this view's block
  // The lines' ends, as offsets from m_base: the view's own, or those the
  // reading thread found in the block.
  const uint32_t* m_contentEndOf = m_contentEnds;
  const uint32_t* m_lineEndOf = m_lineEnds;
  uint32_t m_base = 0;
  uint32_t m_contentEnds[kMaxLines];
  uint32_t m_lineEnds[kMaxLines];
};

class CStdioFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeCreate = 0x1000,
  };

  // fileSystem opens the file; it must outlive the object. The bytes are
  // read and written with the kernels of level.
  explicit CStdioFile(FileSystem& fileSystem = DefaultFileSystem(), SimdLevel level = DetectedSimdLevel());
  // A file open for reading is closed. A file created for writing and not
  // closed is discarded: an earlier failure is usually why it is being
  // destroyed open.
  ~CStdioFile();
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // modeRead opens an existing regular file for reading. modeCreate |
  // modeWrite makes a new file that replaces what the name holds when it is
  // closed. False, with nothing open and nothing changed on disk, for an
  // empty path, a missing file, no access, anything that is not a regular
  // file, a file already open in this process, and (when creating) a
  // symbolic link at the name, an existing file without any write
  // permission bit, or an output another process makes (see FileSystem).
  // Never blocks. When refusal is given, a false tells there why, as far as
  // the file system does (an empty path is missing).
  bool Open(const char* path, unsigned flags, OpenRefusal* refusal = nullptr);

  // Reads the next line piece into buffer: at most limit - 1 bytes, up to and
  // including a LF, and a NUL after them. Null, with the buffer untouched, at
  // the end of the file. When length is given it receives the number of bytes
  // read, which differs from strlen(buffer) when the piece holds a NUL; when
  // beforeNul is given it receives strlen(buffer), found while reading. Bytes
  // of the buffer after the terminator may change. A read failure raises at
  // once, also when the piece already had bytes: a piece cut short by an
  // error is never handed on as if it were whole.
  char* ReadString(char* buffer, unsigned limit, std::size_t* length = nullptr, std::size_t* beforeNul = nullptr);

  // A view of the whole lines that lie at the start of what the block holds
  // unread, as many as fit run (see LineRun), without taking any of them;
  // true when there is at least one. Reads the next block first when every
  // byte of this one is taken. Each line is a piece that ReadString would
  // give with the same limit: it ends LF or CR LF, holds no NUL and no
  // Ctrl-Z, and its content is at most limit - 2 bytes. The view stops
  // before the first piece that is not such a line (one cut by the block's
  // end, one too long, one holding NUL or Ctrl-Z), which ReadString reads.
  // A read failure raises as for ReadString.
  //
  // A thread log is nearly all such lines: they are looked at where they lie
  // instead of being copied out one by one, and written out again with
  // WriteLines.
  bool PeekLines(unsigned limit, LineRun& run);

  // Takes the first count lines of run, the view the last PeekLines gave:
  // the next read begins with line count's piece (or what follows the
  // view). A view that is not the last one given takes nothing (and aborts
  // a Debug build).
  void ConsumeLines(const LineRun& run, std::size_t count);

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

  // Writes lines first to first + count - 1 of run as WriteString of their
  // pieces would: a line that ended CR LF goes out as it was read.
  void WriteLines(const LineRun& run, std::size_t first, std::size_t count);

  // Waits until every full block has reached the file, and raises the
  // failure of one not raised before. The block being filled stays for
  // Close.
  void WaitForWrites();

  // Writes out every byte written so far and raises the failure of any
  // write; a file created for writing stays unpublished and open.
  void Flush();

  // Writes out the buffer and releases the file; a file created for writing
  // is published under its name, in place of what the name held, only when
  // every write succeeded. The object counts as closed before a failure is
  // raised, and a failed output is discarded.
  void Close();

  // Releases a file created for writing without publishing it: its bytes go
  // and its name stays as it was. Raises nothing. A file open for reading is
  // just closed.
  void Discard();

  // Where a Ctrl-Z ended the text of the file: its offset in the file, or
  // -1 while none has.
  int64_t CtrlZOffset() const { return m_ctrlZAt; }
  // Once a Ctrl-Z ended the text: the file's bytes from it to the file's
  // end, which are read (never delivered) to count them; 0 before. A read
  // failure is raised as for ReadString.
  uint64_t CountBytesFromCtrlZ();

  bool IsOpen() const { return m_file != nullptr; }
  // The path as opened, made absolute by the file system (as given when it
  // cannot make it absolute).
  const std::string& GetFilePath() const { return m_path; }

 private:
  // Takes the next block read from the file, keeping the bytes from m_pos
  // on (at most one) before it. False at the end of the file; raises a read
  // error.
  bool Fill();
  // Finds the whole lines of the block just read, on the thread that read
  // it (see BlockLines in the source).
  void FindBlockLines(std::size_t slot, const char* data, std::size_t count);
  // A view of the lines the reading thread found, from m_pos on; false
  // when it found none there, with bytes cut to where its next ones begin.
  bool PeekFoundLines(unsigned limit, LineRun& run, std::size_t& bytes);
  // The text ends at the Ctrl-Z at m_pos.
  void EndAtCtrlZ();
  // What the byte that stopped a run of text does to the piece being read.
  enum class RunStop { kPieceEnds, kPieceGoesOn, kTextEnds };
  // Takes the LF, CR or Ctrl-Z at m_pos into the piece, whose bytes so far
  // are the taken ones at buffer: a LF, and a CR with a LF after it (read
  // on when the CR ends the block), end the piece with a LF; a lone CR is
  // the piece's own; a Ctrl-Z ends the text, with the piece as it is.
  RunStop TakeRunStop(char* buffer, std::size_t& taken);
  // Copies bytes into the output block, handing it on whenever it fills.
  void AppendOutput(const char* from, std::size_t count);
  // Copies count bytes and a CR LF into the output block.
  void AppendLine(const char* content, std::size_t count);
  void StartWriting();
  void SubmitBlock();
  // Puts out count bytes; 0, or the error number of a failed write.
  int WriteAll(const char* bytes, std::size_t count);

  FileSystem* m_fileSystem;
  const TextKernels* m_kernels;
  std::unique_ptr<OsFile> m_file;
  TextFileBlocks m_blocks{};  // the file's, from m_fileSystem at Open
  std::string m_path;
  bool m_forWriting = false;
  int m_writeError = 0;  // the first failed write's, raised or not

  bool m_atEnd = false;      // end of file or Ctrl-Z seen: every later read is null
  uint64_t m_readTotal = 0;  // bytes the reads gave: the offset of m_in + m_end
  int64_t m_ctrlZAt = -1;
  uint64_t m_afterCtrlZ = 0;  // the file's bytes from the Ctrl-Z on, as far as counted
  // Made with the first read; m_in holds the bytes m_pos to m_end of the
  // block being read.
  std::unique_ptr<BlockReader> m_reader;
  uint64_t m_blocksTaken = 0;  // moves on each time m_in changes; a LineRun checks it
  // The lines the reading thread finds in each block, once PeekLines has
  // told it the limit (0 before); the block being read is m_slot's, its
  // own bytes from m_in + m_dataStart on.
  struct FreeBlockLines {
    void operator()(BlockLines* lines) const;
  };
  std::unique_ptr<BlockLines[], FreeBlockLines> m_blockLines;
  std::atomic<unsigned> m_linesLimit{0};
  std::atomic<uint64_t (*)(const char*)> m_linesFinder{nullptr};
  std::size_t m_slot = 0;
  std::size_t m_dataStart = 0;
  const char* m_in = nullptr;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;

  // Made with the first write; m_out is its block being filled.
  std::unique_ptr<BlockWriter> m_writer;
  char* m_out = nullptr;
  std::size_t m_outUsed = 0;
};

}  // namespace kelvane
