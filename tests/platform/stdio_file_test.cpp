// Tests of the buffered text file: text-mode reading and writing, line
// pieces, opening and exclusive use, and the failures each operation raises.
//
// Every reading case runs through read chunks of 1, 2, 3 and 7 bytes (files
// in memory whose reads give at most that many bytes) as well as the real
// buffer on the system's own files, so that a CR LF pair, a Ctrl-Z or a
// piece boundary that falls on a buffer boundary is caught. The cases that
// must cross a buffer are built for the buffer they are read through.
#include "platform/stdio_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fault_file_system.h"
#include "memory_file_system.h"
#include "platform/file_exception.h"
#include "platform/process.h"
#include "reference_model.h"
#include "simd_levels.h"
#include "test_support.h"

namespace {

using kelvane::CFileException;
using kelvane::CStdioFile;
using kelvane::DefaultFileSystem;
using kelvane::FileSystem;
using kelvane::kReadBufferSize;
using kelvane::kWriteBufferSize;
using kelvane::LineRun;
using kelvane::SimdLevel;
using kelvane::testing::Exists;
using kelvane::testing::FaultFileSystem;
using kelvane::testing::FileCall;
using kelvane::testing::MemoryFileSystem;
using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

constexpr unsigned kCreateWrite = CStdioFile::modeCreate | CStdioFile::modeWrite;
constexpr unsigned kInputLimit = 1000;
constexpr unsigned kKeywordLimit = 100;
// 0 stands for the real read buffer, left as it is.
constexpr std::size_t kDefaultChunk = 0;
const std::size_t kChunks[] = {1, 2, 3, 7, kDefaultChunk};

std::string Bytes(std::size_t count, char c) { return std::string(count, c); }

std::string ChunkName(std::size_t chunk) {
  return chunk == kDefaultChunk ? std::string("real_buffer") : "chunk" + std::to_string(chunk);
}

// The files to read a case through: the system's own for the real buffer,
// the ones in memory with their reads capped at chunk bytes otherwise.
FileSystem& FilesFor(std::size_t chunk, MemoryFileSystem& memory) {
  if (chunk == kDefaultChunk) return DefaultFileSystem();
  memory.SetReadChunk(chunk);
  return memory;
}

// Reads pieces until the first null, at most maxPieces of them so that a
// reader that never ends cannot hang the test.
std::vector<std::string> ReadPieces(CStdioFile& file, unsigned limit, std::size_t maxPieces) {
  std::vector<std::string> pieces;
  std::vector<char> buffer(limit + 1, '#');
  while (pieces.size() < maxPieces) {
    std::size_t length = 12345;
    char* got = file.ReadString(buffer.data(), limit, &length);
    if (got == nullptr) break;
    EXPECT_EQ(got, buffer.data());
    EXPECT_LT(length, limit);
    EXPECT_EQ(buffer[length], '\0') << "piece " << pieces.size() << " is not NUL-terminated";
    pieces.emplace_back(buffer.data(), length);
  }
  return pieces;
}

// ---------------------------------------------------------------------------
// Text-mode reading and line pieces.

struct ReadCase {
  std::string name;
  std::string input;
  unsigned limit;
  std::vector<std::string> pieces;
  // Set for an input of a read buffer or more, which its tests make for the
  // buffer it is read through (block bytes): every test of the suite holds a
  // copy of each row from registration on.
  void (*make)(ReadCase& c, std::size_t block) = nullptr;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// What a read of chunk bytes at most fills of the reader's buffer is a block
// of its own, so a case read in chunks crosses the buffer at every chunk's
// edge. Its input need not cross the real buffer, only a block that leaves
// the same remainder for every chunk (4096 and 262144 both leave 22 for 42,
// which 1, 2, 3 and 7 divide): each piece, CR LF and Ctrl-Z then falls on a
// chunk's edge exactly where it does in the input built for the real buffer,
// in a twentieth of the reads.
constexpr std::size_t kChunkedBlock = 4096;
static_assert(kChunkedBlock % 42 == kReadBufferSize % 42);

std::size_t BlockFor(std::size_t chunk) { return chunk == kDefaultChunk ? kReadBufferSize : kChunkedBlock; }

// The case of a row for reads of chunk bytes, its input and pieces made.
ReadCase Made(const ReadCase& row, std::size_t chunk) {
  ReadCase c = row;
  if (c.make != nullptr) c.make(c, BlockFor(chunk));
  return c;
}

std::vector<ReadCase> TextModeCases() {
  std::string everyOtherByte;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n' && b != 0x1A) everyOtherByte += static_cast<char>(b);
  }
  return {
      {"empty_file", "", kInputLimit, {}},
      {"lf_lines", "a\nb\n", kInputLimit, {"a\n", "b\n"}},
      {"crlf_lines", "ab\r\ncd\r\n", kInputLimit, {"ab\n", "cd\n"}},
      {"crlf_only_lines", "\r\n\r\nx", kInputLimit, {"\n", "\n", "x"}},
      {"last_line_without_lf", "ab\r\ncd", kInputLimit, {"ab\n", "cd"}},
      {"lone_cr_inside_line", "a\rb\r\n", kInputLimit, {"a\rb\n"}},
      {"lone_cr_as_last_byte", "ab\r", kInputLimit, {"ab\r"}},
      {"lone_cr_alone", "\r", kInputLimit, {"\r"}},
      {"cr_cr_lf", "a\r\r\nb", kInputLimit, {"a\r\n", "b"}},
      {"lf_cr", "a\n\rb", kInputLimit, {"a\n", "\rb"}},
      {"cr_before_ctrl_z", std::string("a\r\x1A") + "b\r\n", kInputLimit, {"a\r"}},
      {"ctrl_z_inside_line", std::string("ab\x1A") + "cd\r\nef\n", kInputLimit, {"ab"}},
      {"ctrl_z_first", std::string("\x1A") + "abc\n", kInputLimit, {}},
      {"ctrl_z_after_lf", std::string("a\r\n\x1A") + "\n", kInputLimit, {"a\n"}},
      {"ctrl_z_between_cr_and_lf", std::string("a\r\x1A\n"), kInputLimit, {"a\r"}},
      {"nul_inside_line",
       std::string("a\0b\r\n\0\n", 7),
       kInputLimit,
       {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
      {"every_other_byte_passes", everyOtherByte + "\r\n", kInputLimit, {everyOtherByte + "\n"}},
      {"shift_jis_bytes", "\x83\x41\x95\x5C\x81\x60\r\n", kInputLimit, {"\x83\x41\x95\x5C\x81\x60\n"}},
  };
}

// The piece boundaries at the two limits the filter reads with.
std::vector<ReadCase> PieceCases(unsigned n) {
  const std::string limit = std::to_string(n);
  const std::size_t max = n - 1;
  return {
      {"line_of_n_minus_2_" + limit, Bytes(n - 2, 'x') + "\n", n, {Bytes(n - 2, 'x') + "\n"}},
      {"line_of_n_minus_1_" + limit, Bytes(max, 'x') + "\n", n, {Bytes(max, 'x'), "\n"}},
      {"line_of_n_minus_1_crlf_" + limit, Bytes(max, 'x') + "\r\n", n, {Bytes(max, 'x'), "\n"}},
      {"line_of_n_" + limit, Bytes(n, 'x') + "\n", n, {Bytes(max, 'x'), "x\n"}},
      {"line_of_one_and_a_half_n_" + limit,
       Bytes(n + n / 2, 'x') + "\r\n",
       n,
       {Bytes(max, 'x'), Bytes(n / 2 + 1, 'x') + "\n"}},
      {"crlf_ending_at_piece_end_" + limit, Bytes(n - 2, 'x') + "\r\nz", n, {Bytes(n - 2, 'x') + "\n", "z"}},
      {"lone_cr_ending_a_piece_" + limit, Bytes(n - 2, 'x') + "\ry\n", n, {Bytes(n - 2, 'x') + "\r", "y\n"}},
      {"last_line_of_n_minus_1_without_lf_" + limit, Bytes(max, 'x'), n, {Bytes(max, 'x')}},
      {"two_full_pieces_without_lf_" + limit, Bytes(2 * max, 'x'), n, {Bytes(max, 'x'), Bytes(max, 'x')}},
      {"ctrl_z_right_after_full_piece_" + limit, Bytes(max, 'x') + "\x1A" + "tail", n, {Bytes(max, 'x')}},
  };
}

// A read buffer of block bytes but its last byte of lines of 49 bytes and a
// LF.
std::string BufferOfLines(std::size_t block) {
  std::string lines = Bytes(block - 1, 'a');
  for (std::size_t i = 49; i < lines.size(); i += 50) lines[i] = '\n';
  return lines;
}

// Three read buffers of block bytes of lines of many lengths, ended by LF or
// CR LF; at least sixty of them, so that every length up to 2100 bytes
// (three input pieces) comes.
std::string VariedLines(std::size_t block) {
  std::string varied;
  for (std::size_t i = 0; varied.size() < 3 * block || i < 60; ++i) {
    varied += Bytes(i * 37 % 2100, static_cast<char>('a' + i % 26)) + (i % 3 == 0 ? "\n" : "\r\n");
  }
  return varied;
}

// The input of c, with the pieces the model gives for it.
void FromModel(ReadCase& c, std::string input) {
  c.input = std::move(input);
  c.pieces = kelvane::model::Pieces(c.input, c.limit);
}

// Cases large enough to cross the real read buffer; the expected pieces come
// from the model.
std::vector<ReadCase> LargeCases() {
  return {
      {"crlf_straddles_real_buffer",
       "",
       kInputLimit,
       {},
       [](ReadCase& c, std::size_t block) { FromModel(c, BufferOfLines(block) + "\r\nend\r\n"); }},
      {"lone_cr_ends_real_buffer",
       "",
       kInputLimit,
       {},
       [](ReadCase& c, std::size_t block) { FromModel(c, BufferOfLines(block) + "\rX\n"); }},
      {"ctrl_z_in_second_buffer",
       "",
       kInputLimit,
       {},
       [](ReadCase& c, std::size_t block) { FromModel(c, BufferOfLines(block) + "b\r\nc" + "\x1A" + "lost\r\n"); }},
      {"many_buffers_of_varied_lines",
       "",
       kInputLimit,
       {},
       [](ReadCase& c, std::size_t block) { FromModel(c, VariedLines(block)); }},
      {"many_buffers_at_keyword_limit",
       "",
       kKeywordLimit,
       {},
       [](ReadCase& c, std::size_t block) { FromModel(c, VariedLines(block)); }},
  };
}

std::vector<ReadCase> AllReadCases() {
  std::vector<ReadCase> all = TextModeCases();
  for (unsigned n : {kInputLimit, kKeywordLimit}) {
    for (ReadCase& c : PieceCases(n)) all.push_back(std::move(c));
  }
  for (ReadCase& c : LargeCases()) all.push_back(std::move(c));
  return all;
}

class ReadStringTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadStringTest, GivesThePiecesOfTextMode) {
  TempDir dir;
  const std::string path = dir / "input.txt";
  MemoryFileSystem memory;

  for (std::size_t chunk : kChunks) {
    SCOPED_TRACE(ChunkName(chunk));
    const ReadCase c = Made(GetParam(), chunk);
    WriteFile(path, c.input);
    memory.Put(path, c.input);
    CStdioFile file(FilesFor(chunk, memory));
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
    const std::vector<std::string> pieces = ReadPieces(file, c.limit, c.pieces.size() + 2);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i], c.pieces[i]) << "piece " << i;
    }

    // The end is for good, and a null leaves the buffer as it was.
    for (int again = 0; again < 2; ++again) {
      std::vector<char> buffer(c.limit, '#');
      EXPECT_EQ(file.ReadString(buffer.data(), c.limit), nullptr);
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()), Bytes(c.limit, '#'));
    }
    file.Close();
  }
}

// Whole lines taken a run at a time with PeekLines and every other piece
// with ReadString: the pieces are those of text mode, each run's bytes are
// the file's own, and written back, the runs with WriteLines (in two calls)
// and the pieces with WriteString, they give what WriteString of every piece
// gives.
TEST_P(ReadStringTest, LineRunsLeaveThePiecesOfTextMode) {
  TempDir dir;
  const std::string path = dir / "input.txt";
  const std::string outPath = dir / "output.txt";
  MemoryFileSystem memory;
  const auto run = std::make_unique<LineRun>();
  // The real buffer at each SIMD level the machine has, the small reads at
  // the highest.
  std::vector<std::pair<std::size_t, SimdLevel>> reads;
  for (std::size_t chunk : kChunks) {
    if (chunk != kDefaultChunk) reads.emplace_back(chunk, kelvane::DetectedSimdLevel());
  }
  for (const SimdLevel level : kelvane::testing::LevelsOfThisMachine()) reads.emplace_back(kDefaultChunk, level);

  for (const auto& [chunk, level] : reads) {
    SCOPED_TRACE(ChunkName(chunk) + ", " + kelvane::SimdLevelName(level));
    const ReadCase c = Made(GetParam(), chunk);
    WriteFile(path, c.input);
    memory.Put(path, c.input);
    std::string written;
    std::size_t wholeLines = 0;  // the pieces a run may hold: those that end LF and hold no NUL
    for (const std::string& piece : c.pieces) {
      const bool line = piece.back() == '\n';
      written += line ? piece.substr(0, piece.size() - 1) + "\r\n" : piece;
      wholeLines += line && piece.find('\0') == std::string::npos ? 1 : 0;
    }
    CStdioFile file(FilesFor(chunk, memory), level);
    EXPECT_FALSE(file.PeekLines(c.limit, *run)) << "before the open";
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
    CStdioFile output;
    ASSERT_TRUE(output.Open(outPath.c_str(), kCreateWrite));
    std::vector<std::string> pieces;
    std::size_t inRuns = 0;
    std::size_t at = 0;  // where the next piece begins in the file
    std::vector<char> buffer(c.limit, '#');
    while (pieces.size() < c.pieces.size() + 2) {
      if (file.PeekLines(c.limit, *run)) {
        const std::size_t count = run->Count();
        ASSERT_GT(count, 0u);
        ASSERT_LE(count, LineRun::kMaxLines);
        const std::size_t bytes = run->LineEnd(count - 1);
        EXPECT_EQ(std::string(run->Bytes(), bytes), c.input.substr(at, bytes))
            << "the run before piece " << pieces.size();
        at += bytes;
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t length = run->CopyPiece(i, buffer.data());
          EXPECT_LT(length, c.limit);
          EXPECT_EQ(buffer[length], '\0');
          pieces.emplace_back(buffer.data(), length);
        }
        inRuns += count;
        // The lines are written from the block after they are consumed, as
        // the view holds until the next read.
        file.ConsumeLines(*run, count);
        const std::size_t half = count / 2;
        output.WriteLines(*run, 0, half);
        output.WriteLines(*run, half, count - half);
        continue;
      }
      std::size_t length = 0;
      if (file.ReadString(buffer.data(), c.limit, &length) == nullptr) break;
      pieces.emplace_back(buffer.data(), length);
      output.WriteString(buffer.data(), length);
      const bool crLf = length > 0 && buffer[length - 1] == '\n' && c.input.compare(at + length - 1, 2, "\r\n") == 0;
      at += length + (crLf ? 1 : 0);
    }
    EXPECT_EQ(pieces, c.pieces);
    // Within one block every whole line is taken in a run; over several,
    // each block's end may cut one.
    if (chunk == kDefaultChunk && c.input.size() < kReadBufferSize) {
      EXPECT_EQ(inRuns, wholeLines);
    }
    if (chunk == kDefaultChunk && wholeLines > 8) {
      EXPECT_GT(inRuns, wholeLines / 2);
    }
    EXPECT_FALSE(file.PeekLines(c.limit, *run)) << "at the end";
    file.Close();
    EXPECT_FALSE(file.PeekLines(c.limit, *run)) << "closed";
    output.Close();
    EXPECT_EQ(ReadFile(outPath), written);
  }
}

INSTANTIATE_TEST_SUITE_P(TextMode, ReadStringTest, ::testing::ValuesIn(AllReadCases()),
                         [](const auto& p) { return p.param.name; });

// The blocks the seam gives a file are the ones it is read and written in:
// each read asks for the read block, each write puts out at most a write
// block, and the pieces and the bytes written are those of the real blocks.
TEST(TextFileBlocksTest, FilesAreReadAndWrittenInTheBlocksOfTheirFileSystem) {
  // Lines of up to 1296 bytes (two input pieces), then a lone CR and a Ctrl-Z.
  const std::string input = VariedLines(kChunkedBlock).substr(0, 24000) + "a\r" + "\x1A" + "lost";
  const std::vector<std::string> pieces = kelvane::model::Pieces(input, kInputLimit);
  std::string written;
  for (const std::string& piece : pieces) {
    written += piece.back() == '\n' ? piece.substr(0, piece.size() - 1) + "\r\n" : piece;
  }
  const kelvane::TextFileBlocks kBlocks[] = {{1, 4096}, {3, 16}, {16, 3}, {999, 1000}, {4096, 1}, {65536, 65536}};
  for (const kelvane::TextFileBlocks blocks : kBlocks) {
    SCOPED_TRACE(std::to_string(blocks.read) + " and " + std::to_string(blocks.write));
    MemoryFileSystem memory;
    memory.Put("in", input);
    memory.SetBlocks(blocks);
    FaultFileSystem rig(memory);
    rig.RecordCalls();
    {
      CStdioFile file(rig);
      CStdioFile output(rig);
      ASSERT_TRUE(file.Open("in", CStdioFile::modeRead));
      ASSERT_TRUE(output.Open("out", kCreateWrite));
      const std::vector<std::string> got = ReadPieces(file, kInputLimit, pieces.size() + 2);
      EXPECT_EQ(got, pieces);
      for (const std::string& piece : got) output.WriteString(piece.data(), piece.size());
      output.Close();
    }
    EXPECT_EQ(memory.Content("out"), written);
    std::size_t reads = 0;
    for (const auto& call : rig.Calls()) {
      if (call.info.call == FileCall::kRead) {
        EXPECT_EQ(call.info.count, blocks.read);
        ++reads;
      }
      if (call.info.call == FileCall::kWrite) {
        EXPECT_LE(call.info.count, blocks.write);
      }
    }
    EXPECT_GE(reads, std::min(input.size(), input.find('\x1A')) / blocks.read);
  }
}

TEST(ReadStringTest, NulInsidePieceEndsTheStringButNotThePiece) {
  TempDir dir;
  const std::string path = dir / "nul.txt";
  WriteFile(path, std::string("ab\0cd\r\nef\n", 10));
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
  char buffer[kInputLimit];
  std::size_t length = 0;
  ASSERT_NE(file.ReadString(buffer, kInputLimit, &length), nullptr);
  EXPECT_EQ(std::strlen(buffer), 2u);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::string(buffer, length), std::string("ab\0cd\n", 6));
  // Without the length the caller sees the string up to the NUL.
  ASSERT_NE(file.ReadString(buffer, kInputLimit), nullptr);
  EXPECT_STREQ(buffer, "ef\n");
}

TEST(ReadStringTest, ClosedFileReadsNothing) {
  CStdioFile file;
  EXPECT_FALSE(file.IsOpen());
  char buffer[8] = "keep";
  EXPECT_EQ(file.ReadString(buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_NO_THROW(file.Close());
}

// ---------------------------------------------------------------------------
// Text-mode writing.

struct WriteCase {
  const char* name;
  std::string text;
  std::string file;
  // Set for a text of a write buffer or more, which its tests make: every
  // test of the suite holds a copy of each row from registration on.
  void (*make)(WriteCase& c) = nullptr;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// The case of a row, its text and file made.
WriteCase Made(const WriteCase& row) {
  WriteCase c = row;
  if (c.make != nullptr) c.make(c);
  return c;
}

// Numbered lines over more than a write buffer, with LF and with CR LF.
void ManyLines(WriteCase& c) {
  for (int i = 0; c.text.size() < kWriteBufferSize + 1000; ++i) {
    c.text += "line " + std::to_string(i) + "\n";
    c.file += "line " + std::to_string(i) + "\r\n";
  }
}

std::vector<WriteCase> WriteCases() {
  // Lines on both sides of the widths a piece is copied in at a time.
  std::string longLines;
  std::string longLinesCrLf;
  for (std::size_t n = 0; n <= 70; ++n) {
    longLines += Bytes(n, static_cast<char>('a' + n % 26)) + "\n";
    longLinesCrLf += Bytes(n, static_cast<char>('a' + n % 26)) + "\r\n";
  }
  return {
      {"empty", "", ""},
      {"lf_becomes_crlf", "a\nb\n", "a\r\nb\r\n"},
      {"lf_only", "\n\n", "\r\n\r\n"},
      {"no_lf", "abc", "abc"},
      {"lone_cr_unchanged", "a\rb\r", "a\rb\r"},
      {"cr_lf_gets_a_second_cr", "a\r\n", "a\r\r\n"},
      {"ctrl_z_unchanged",
       "a\x1A"
       "b",
       "a\x1A"
       "b"},
      {"nul_bytes_written", std::string("a\0\nb\0", 5), std::string("a\0\r\nb\0", 6)},
      {"high_bytes_unchanged", "\x83\x41\x95\x5C\xFF\x80\n", "\x83\x41\x95\x5C\xFF\x80\r\n"},
      // A CR LF pair of output falls on the buffer boundary somewhere in here.
      {"larger_than_buffer", "", "", ManyLines},
      {"long_run_without_lf", "", "",
       [](WriteCase& c) {
         c.text = Bytes(3 * kWriteBufferSize + 5, 'y');
         c.file = Bytes(3 * kWriteBufferSize + 5, 'y');
       }},
      {"lf_at_buffer_end", "", "",
       [](WriteCase& c) {
         c.text = Bytes(kWriteBufferSize - 1, 'z') + "\n\n";
         c.file = Bytes(kWriteBufferSize - 1, 'z') + "\r\n\r\n";
       }},
      {"lines_of_every_length", longLines, longLinesCrLf},
      // A call ending with a LF that holds another LF, at its start, in its
      // middle and just before the last.
      {"lf_in_the_first_bytes", Bytes(3, 'a') + "\n" + Bytes(30, 'b') + "\n",
       Bytes(3, 'a') + "\r\n" + Bytes(30, 'b') + "\r\n"},
      {"lf_in_the_middle", Bytes(20, 'a') + "\n" + Bytes(20, 'b') + "\n",
       Bytes(20, 'a') + "\r\n" + Bytes(20, 'b') + "\r\n"},
      {"lf_just_before_the_last", Bytes(20, 'a') + "\n\n", Bytes(20, 'a') + "\r\n\r\n"},
  };
}

class WriteStringTest : public ::testing::TestWithParam<WriteCase> {};

// The text goes out in calls of each size (0: all at once; kLineByLine: one
// call per line, LF included, the way the filter writes its pieces), so that
// calls and the buffer's boundary fall at many places.
constexpr std::size_t kLineByLine = static_cast<std::size_t>(-1);

TEST_P(WriteStringTest, WritesLfAsCrLfAndNothingElse) {
  const WriteCase c = Made(GetParam());
  TempDir dir;
  const std::string path = dir / "out.txt";
  for (std::size_t callSize : {std::size_t{0}, std::size_t{1}, std::size_t{3}, kWriteBufferSize - 1, kLineByLine}) {
    SCOPED_TRACE(callSize == kLineByLine ? std::string("a call per line") : "calls of " + std::to_string(callSize));
    // A text of more than a block in calls of a few bytes takes long and
    // tries nothing that the other sizes do not.
    if (callSize != 0 && callSize < 4 && c.text.size() > kWriteBufferSize) continue;
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
    const std::size_t step = callSize == 0 ? std::max<std::size_t>(c.text.size(), 1) : callSize;
    for (std::size_t at = 0, n = 0; at < c.text.size(); at += n) {
      const std::size_t lf = c.text.find('\n', at);
      n = callSize != kLineByLine ? std::min(step, c.text.size() - at)
                                  : (lf == std::string::npos ? c.text.size() : lf + 1) - at;
      file.WriteString(c.text.data() + at, n);
    }
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadFile(path), c.file);
  }
}

INSTANTIATE_TEST_SUITE_P(TextMode, WriteStringTest, ::testing::ValuesIn(WriteCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WriteStringTest, StringOverloadStopsAtTheNul) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  {
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
    file.WriteString("ab\ncd\0ef\n");
    file.WriteString("");
    file.WriteString("\r\n");
    file.Close();
  }
  EXPECT_EQ(ReadFile(path), "ab\r\ncd\r\r\n");
}

TEST(WriteStringTest, WrittenTextReadsBackAsItWas) {
  const std::string text = "2009/10/18 ID:abc\n\x83\x41\rline\n" + Bytes(2500, 'q') + "\nlast";
  TempDir dir;
  const std::string path = dir / "round.txt";
  {
    CStdioFile out;
    ASSERT_TRUE(out.Open(path.c_str(), kCreateWrite));
    out.WriteString(text.c_str());
    out.Close();
  }
  CStdioFile in;
  ASSERT_TRUE(in.Open(path.c_str(), CStdioFile::modeRead));
  std::string back;
  for (const std::string& piece : ReadPieces(in, kInputLimit, 100)) back += piece;
  EXPECT_EQ(back, text);
}

// An output that is not closed never takes its name: a run that unwinds
// leaves the name as it was, an earlier output whole.
struct UnclosedOutputCase {
  const char* name;
  const char* before;  // the file at the name before; null for none
  bool discard;        // Discard, rather than the destructor
};

void PrintTo(const UnclosedOutputCase& c, std::ostream* os) { *os << c.name; }

const UnclosedOutputCase kUnclosedOutputCases[] = {
    {"NewOutputDestroyed", nullptr, false},
    {"EarlierOutputDestroyed", "earlier\r\n", false},
    {"EarlierOutputDiscarded", "earlier\r\n", true},
};

class UnclosedOutputTest : public ::testing::TestWithParam<UnclosedOutputCase> {};

TEST_P(UnclosedOutputTest, LeavesTheNameAsItWasAndReleasesIt) {
  const UnclosedOutputCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "out.txt";
  if (c.before != nullptr) WriteFile(path, c.before);
  {
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
    // More than a block, so that some of it reached the new file.
    file.WriteString(Bytes(kWriteBufferSize + 10, 'n').c_str());
    file.WriteString("lost\n");
    if (c.discard) {
      file.Discard();
      EXPECT_FALSE(file.IsOpen());
    }
  }
  if (c.before == nullptr) {
    EXPECT_FALSE(Exists(path));
  } else {
    EXPECT_EQ(ReadFile(path), c.before);
  }
  EXPECT_EQ(kelvane::testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  CStdioFile again;
  EXPECT_TRUE(again.Open(path.c_str(), kCreateWrite)) << "the name stayed taken";
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnclosedOutputTest, ::testing::ValuesIn(kUnclosedOutputCases),
                         kelvane::testing::CaseName());

TEST(WriteStringTest, ClosingTwiceChangesNothing) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
  file.WriteString("x\n");
  file.Close();
  EXPECT_NO_THROW(file.Close());
  file.WriteString("after close\n");
  EXPECT_EQ(ReadFile(path), "x\r\n");
}

// ---------------------------------------------------------------------------
// Opening.

// A FIFO opened for reading would wait for a writer forever; the alarm turns
// such a hang into a failed test.
class AlarmGuard {
 public:
  AlarmGuard() { ::alarm(30); }
  ~AlarmGuard() { ::alarm(0); }
  AlarmGuard(const AlarmGuard&) = delete;
  AlarmGuard& operator=(const AlarmGuard&) = delete;
};

struct OpenFailCase {
  const char* name;
  // Makes what lies at the name inside dir and gives the path to open.
  std::string (*setUp)(const TempDir& dir);
};

void PrintTo(const OpenFailCase& c, std::ostream* os) { *os << c.name; }

const OpenFailCase kReadFailCases[] = {
    {"missing_file", [](const TempDir& d) { return d / "missing.txt"; }},
    {"empty_path", [](const TempDir&) { return std::string(); }},
    {"directory",
     [](const TempDir& d) {
       ::mkdir((d / "sub").c_str(), 0755);
       return d / "sub";
     }},
    {"fifo",
     [](const TempDir& d) {
       ::mkfifo((d / "fifo").c_str(), 0644);
       return d / "fifo";
     }},
    {"symlink_to_fifo",
     [](const TempDir& d) {
       ::mkfifo((d / "fifo").c_str(), 0644);
       EXPECT_EQ(::symlink("fifo", (d / "link").c_str()), 0);
       return d / "link";
     }},
    {"device", [](const TempDir&) { return std::string("/dev/null"); }},
    {"dangling_symlink",
     [](const TempDir& d) {
       EXPECT_EQ(::symlink("nowhere", (d / "link").c_str()), 0);
       return d / "link";
     }},
    {"missing_directory", [](const TempDir& d) { return d / "none/file.txt"; }},
};

class OpenReadFailTest : public ::testing::TestWithParam<OpenFailCase> {};

TEST_P(OpenReadFailTest, ReturnsFalseAtOnceWithNothingOpen) {
  TempDir dir;
  const std::string path = GetParam().setUp(dir);
  AlarmGuard guard;
  CStdioFile file;
  EXPECT_FALSE(file.Open(path.c_str(), CStdioFile::modeRead));
  EXPECT_FALSE(file.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Open, OpenReadFailTest, ::testing::ValuesIn(kReadFailCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OpenTest, NullPathAndUnknownModesFail) {
  TempDir dir;
  const std::string path = dir / "a.txt";
  WriteFile(path, "a\n");
  CStdioFile file;
  EXPECT_FALSE(file.Open(nullptr, CStdioFile::modeRead));
  EXPECT_FALSE(file.Open(nullptr, kCreateWrite));
  EXPECT_FALSE(file.Open(path.c_str(), CStdioFile::modeWrite));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadFile(path), "a\n");
}

TEST(OpenTest, AnOpenObjectCannotOpenAgain) {
  TempDir dir;
  WriteFile(dir / "a.txt", "a\n");
  WriteFile(dir / "b.txt", "b\n");
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "a.txt").c_str(), CStdioFile::modeRead));
  EXPECT_FALSE(file.Open((dir / "b.txt").c_str(), CStdioFile::modeRead));
  char buffer[16];
  ASSERT_NE(file.ReadString(buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "a\n");
}

TEST(OpenTest, CreateMakesANewEmptyFile) {
  TempDir dir;
  const std::string path = dir / "new.txt";
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_FALSE(Exists(path)) << "a new output has its name only once it is closed";
  file.Close();
  EXPECT_EQ(ReadFile(path), "");
}

TEST(OpenTest, CreateEmptiesAnExistingFile) {
  TempDir dir;
  const std::string path = dir / "old.txt";
  WriteFile(path, "old content that is longer\r\n");
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
  file.WriteString("new\n");
  file.Close();
  EXPECT_EQ(ReadFile(path), "new\r\n");
}

struct CreateFailCase {
  const char* name;
  // Makes what lies at dir/"out.txt"; the files named in `kept` must keep
  // the content given, and `absent` must not come to exist.
  void (*setUp)(const TempDir& dir);
  std::vector<std::pair<std::string, std::string>> kept;
  std::string absent;
};

// A failing case is shown by its name.
void PrintTo(const CreateFailCase& c, std::ostream* os) { *os << c.name; }

const std::vector<CreateFailCase>& CreateFailCases() {
  static const std::vector<CreateFailCase> cases = {
      {"symlink_to_file",
       [](const TempDir& d) {
         WriteFile(d / "target.txt", "target\n");
         EXPECT_EQ(::symlink("target.txt", (d / "out.txt").c_str()), 0);
       },
       {{"target.txt", "target\n"}},
       ""},
      {"symlink_absolute_to_file",
       [](const TempDir& d) {
         WriteFile(d / "target.txt", "target\n");
         EXPECT_EQ(::symlink((d / "target.txt").c_str(), (d / "out.txt").c_str()), 0);
       },
       {{"target.txt", "target\n"}},
       ""},
      {"dangling_symlink",
       [](const TempDir& d) { EXPECT_EQ(::symlink("planted.txt", (d / "out.txt").c_str()), 0); },
       {},
       "planted.txt"},
      {"symlink_to_directory",
       [](const TempDir& d) {
         ::mkdir((d / "sub").c_str(), 0755);
         EXPECT_EQ(::symlink("sub", (d / "out.txt").c_str()), 0);
       },
       {},
       ""},
      {"fifo", [](const TempDir& d) { ::mkfifo((d / "out.txt").c_str(), 0644); }, {}, ""},
      {"directory", [](const TempDir& d) { ::mkdir((d / "out.txt").c_str(), 0755); }, {}, ""},
      {"read_only_file",
       [](const TempDir& d) {
         WriteFile(d / "out.txt", "read only\n");
         ::chmod((d / "out.txt").c_str(), 0444);
       },
       {{"out.txt", "read only\n"}},
       ""},
      {"no_permission_bits_at_all",
       [](const TempDir& d) {
         WriteFile(d / "out.txt", "none\n");
         ::chmod((d / "out.txt").c_str(), 0000);
       },
       {{"out.txt", "none\n"}},
       ""},
  };
  return cases;
}

class OpenCreateFailTest : public ::testing::TestWithParam<CreateFailCase> {};

TEST_P(OpenCreateFailTest, ReturnsFalseAndLeavesEverythingWhole) {
  const CreateFailCase& c = GetParam();
  TempDir dir;
  c.setUp(dir);
  struct stat before {};
  ASSERT_EQ(::lstat((dir / "out.txt").c_str(), &before), 0);
  {
    AlarmGuard guard;
    CStdioFile file;
    EXPECT_FALSE(file.Open((dir / "out.txt").c_str(), kCreateWrite));
    EXPECT_FALSE(file.IsOpen());
  }
  struct stat after {};
  ASSERT_EQ(::lstat((dir / "out.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  for (const auto& [name, content] : c.kept) {
    ::chmod((dir / name).c_str(), 0644);  // so that any user can read it back
    EXPECT_EQ(ReadFile(dir / name), content) << name;
  }
  if (!c.absent.empty()) {
    EXPECT_FALSE(Exists(dir / c.absent)) << c.absent;
  }
}

INSTANTIATE_TEST_SUITE_P(Open, OpenCreateFailTest, ::testing::ValuesIn(CreateFailCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OpenTest, CreateFailsInAMissingDirectoryAndOnAnEmptyPath) {
  TempDir dir;
  CStdioFile file;
  EXPECT_FALSE(file.Open((dir / "none/out.txt").c_str(), kCreateWrite));
  EXPECT_FALSE(file.Open("", kCreateWrite));
  EXPECT_FALSE(Exists(dir / "none"));
}

// ---------------------------------------------------------------------------
// Exclusive use.

enum class Alias { sameName, hardLink, symlink, dotSlash };

struct ExclusiveCase {
  std::string name;
  unsigned firstMode;
  Alias alias;
  unsigned secondMode;
};

void PrintTo(const ExclusiveCase& c, std::ostream* os) { *os << c.name; }

std::vector<ExclusiveCase> ExclusiveCases() {
  struct Named {
    const char* name;
    unsigned mode;
  };
  const Named modes[] = {{"read", CStdioFile::modeRead}, {"create", kCreateWrite}};
  struct NamedAlias {
    const char* name;
    Alias alias;
  };
  const NamedAlias aliases[] = {{"same_name", Alias::sameName},
                                {"hard_link", Alias::hardLink},
                                {"symlink", Alias::symlink},
                                {"dot_slash", Alias::dotSlash}};
  std::vector<ExclusiveCase> cases;
  for (const Named& first : modes) {
    for (const NamedAlias& a : aliases) {
      for (const Named& second : modes) {
        cases.push_back(
            {std::string(first.name) + "_then_" + second.name + "_by_" + a.name, first.mode, a.alias, second.mode});
      }
    }
  }
  return cases;
}

class ExclusiveUseTest : public ::testing::TestWithParam<ExclusiveCase> {};

TEST_P(ExclusiveUseTest, SecondOpenFailsUntilTheFirstCloses) {
  const ExclusiveCase& c = GetParam();
  TempDir dir(true);
  const std::string path = dir / "file.txt";
  WriteFile(path, "original\r\n");
  std::string second;
  switch (c.alias) {
    case Alias::sameName:
      second = path;
      break;
    case Alias::hardLink:
      ASSERT_EQ(::link(path.c_str(), (dir / "hard.txt").c_str()), 0);
      second = dir / "hard.txt";
      break;
    case Alias::symlink:
      ASSERT_EQ(::symlink("file.txt", (dir / "soft.txt").c_str()), 0);
      second = dir / "soft.txt";
      break;
    case Alias::dotSlash:
      second = "./file.txt";
      break;
  }

  CStdioFile first;
  ASSERT_TRUE(first.Open(path.c_str(), c.firstMode));
  if (c.firstMode == kCreateWrite) first.WriteString("first\n");
  const std::string expected = c.firstMode == kCreateWrite ? "first\r\n" : "original\r\n";
  {
    CStdioFile other;
    EXPECT_FALSE(other.Open(second.c_str(), c.secondMode));
    EXPECT_FALSE(other.IsOpen());
  }
  first.Close();
  EXPECT_EQ(ReadFile(path), expected) << "the failed open changed the file";

  // A symbolic link is never created through, closed or not.
  const bool opensNow = !(c.alias == Alias::symlink && c.secondMode == kCreateWrite);
  CStdioFile later;
  EXPECT_EQ(later.Open(second.c_str(), c.secondMode), opensNow);
}

INSTANTIATE_TEST_SUITE_P(Open, ExclusiveUseTest, ::testing::ValuesIn(ExclusiveCases()),
                         [](const auto& p) { return p.param.name; });

TEST(ExclusiveUseTest, TheInputDroppedAsKeywordFileOpensOnce) {
  TempDir dir(true);
  WriteFile("kelvane.ini", "kw\r\n");
  CStdioFile input;
  ASSERT_TRUE(input.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  CStdioFile keywords;
  EXPECT_FALSE(keywords.Open("kelvane.ini", CStdioFile::modeRead));
}

// ---------------------------------------------------------------------------
// The full path.

struct PathCase {
  const char* name;
  const char* opened;
  const char* expectedAfterCwd;  // what follows "<cwd>/"; null: the path as opened
};

const PathCase kPathCases[] = {
    {"plain_name", "a.txt", "a.txt"},
    {"dot_slash", "./a.txt", "./a.txt"},
    {"dot_dot_kept", "sub/../a.txt", "sub/../a.txt"},
    {"symlink_not_resolved", "link.txt", "link.txt"},
    {"utf8_name", "\xE3\x81\x86.txt", "\xE3\x81\x86.txt"},
};

TEST(GetFilePathTest, RelativeNameIsJoinedToTheCurrentDirectory) {
  TempDir dir(true);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ::mkdir("sub", 0755);
  WriteFile("a.txt", "a\n");
  WriteFile("\xE3\x81\x86.txt", "u\n");
  ASSERT_EQ(::symlink("a.txt", "link.txt"), 0);
  for (const PathCase& c : kPathCases) {
    for (unsigned mode : {static_cast<unsigned>(CStdioFile::modeRead), kCreateWrite}) {
      if (mode == kCreateWrite && std::string(c.name) == "symlink_not_resolved") continue;
      SCOPED_TRACE(std::string(c.name) + (mode == kCreateWrite ? " create" : " read"));
      CStdioFile file;
      ASSERT_TRUE(file.Open(c.opened, mode));
      EXPECT_EQ(file.GetFilePath(), std::string(cwd) + "/" + c.expectedAfterCwd);
    }
  }
  CStdioFile absolute;
  ASSERT_TRUE(absolute.Open((dir / "a.txt").c_str(), CStdioFile::modeRead));
  EXPECT_EQ(absolute.GetFilePath(), dir / "a.txt");
}

// ---------------------------------------------------------------------------
// Failures raised by reading, writing and closing, injected through the
// fault rig.

struct Fault {
  int from = 0;    // first failing call of its kind, counted from 1; 0: none fails
  int count = -1;  // how many calls fail from there; -1: all later ones
  int error = EIO;
};

Fault FailFrom(int from, int error, int count = -1) {
  Fault f;
  f.from = from;
  f.error = error;
  f.count = count;
  return f;
}

// Puts the plan for one kind of call into the rig.
void Plan(FaultFileSystem& rig, FileCall call, const Fault& fault) {
  if (fault.from == 0) return;
  rig.FailCalls(call, static_cast<std::size_t>(fault.from - 1), fault.error,
                fault.count < 0 ? FaultFileSystem::kAll : static_cast<std::size_t>(fault.count));
}

struct ReadFaultCase {
  const char* name;
  std::string input;
  std::size_t chunk;
  Fault read;
  std::vector<std::string> piecesBeforeFailure;
};

void PrintTo(const ReadFaultCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ReadFaultCase>& ReadFaultCases() {
  static const std::vector<ReadFaultCase> cases = {
      {"first_read", "abc\r\n", kDefaultChunk, FailFrom(1, EIO), {}},
      {"after_whole_pieces", "abc\ndef\n", kDefaultChunk, FailFrom(2, EIO), {"abc\n", "def\n"}},
      // A failure after the piece has bytes raises at once: a piece cut
      // short is never handed on as a whole one.
      {"inside_a_piece", "abcdef\n", 3, FailFrom(2, EIO), {}},
      {"looking_past_a_cr", "a\r\nb\n", 2, FailFrom(2, EIO), {}},
      {"inside_the_second_piece", "ab\ncdef\n", 4, FailFrom(2, EIO), {"ab\n"}},
      {"other_errno", "abc", kDefaultChunk, FailFrom(1, EBADF), {}},
  };
  return cases;
}

class ReadFaultTest : public ::testing::TestWithParam<ReadFaultCase> {};

TEST_P(ReadFaultTest, RaisesGenericCauseWithTheFullPath) {
  const ReadFaultCase& c = GetParam();
  TempDir dir(true);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  WriteFile("in.txt", c.input);
  FaultFileSystem rig;
  CStdioFile file(rig);
  ASSERT_TRUE(file.Open("in.txt", CStdioFile::modeRead));
  if (c.chunk != kDefaultChunk) rig.SetReadChunk(c.chunk);
  Plan(rig, FileCall::kRead, c.read);

  std::vector<std::string> pieces;
  char buffer[kInputLimit];
  bool raised = false;
  for (int i = 0; i < 10 && !raised; ++i) {
    std::size_t length = 0;
    try {
      if (file.ReadString(buffer, kInputLimit, &length) == nullptr) break;
      pieces.emplace_back(buffer, length);
    } catch (const CFileException& e) {
      raised = true;
      EXPECT_EQ(e.m_cause, CFileException::generic);
      EXPECT_EQ(e.m_cause, 1);
      EXPECT_EQ(e.m_strFileName, std::string(cwd) + "/in.txt");
      EXPECT_EQ(e.m_lOsError, c.read.error);
      EXPECT_NE(e.GetErrorMessage().find(std::string(cwd) + "/in.txt"), std::string::npos);
    }
  }
  EXPECT_TRUE(raised) << "no CFileException";
  EXPECT_EQ(pieces, c.piecesBeforeFailure);
  EXPECT_TRUE(file.IsOpen()) << "a read failure leaves closing to the owner";
}

INSTANTIATE_TEST_SUITE_P(Failure, ReadFaultTest, ::testing::ValuesIn(ReadFaultCases()),
                         [](const auto& p) { return std::string(p.param.name); });

void ExpectDiskFull(const CFileException& e, const std::string& path, int error) {
  EXPECT_EQ(e.m_cause, CFileException::diskFull);
  EXPECT_EQ(e.m_cause, 13);
  EXPECT_EQ(e.m_strFileName, path);
  EXPECT_EQ(e.m_lOsError, error);
  EXPECT_NE(e.GetErrorMessage().find(path), std::string::npos);
}

TEST(WriteFaultTest, WriteThatCannotPutItsBytesOutRaisesDiskFull) {
  TempDir dir(true);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  FaultFileSystem rig;
  CStdioFile file(rig);
  ASSERT_TRUE(file.Open("out.txt", kCreateWrite));
  Plan(rig, FileCall::kWrite, FailFrom(1, ENOSPC));
  try {
    // The first block fails as the third begins: the block after the failed
    // one is full by then.
    file.WriteString(Bytes(2 * kWriteBufferSize + 1, 'x').c_str());
    ADD_FAILURE() << "no CFileException";
  } catch (const CFileException& e) {
    ExpectDiskFull(e, std::string(cwd) + "/out.txt", ENOSPC);
  }
}

struct CloseFaultCase {
  const char* name;
  Fault write;
  Fault close;
  int error;
};

void PrintTo(const CloseFaultCase& c, std::ostream* os) { *os << c.name; }

const CloseFaultCase kCloseFaultCases[] = {
    {"flush_fails", FailFrom(1, ENOSPC), Fault{}, ENOSPC},
    {"flush_writes_nothing", FailFrom(1, EIO), Fault{}, EIO},
    {"publish_fails", Fault{}, FailFrom(1, ENOSPC), ENOSPC},
    {"both_fail_first_reported", FailFrom(1, EDQUOT), FailFrom(1, EIO), EDQUOT},
};

class CloseFaultTest : public ::testing::TestWithParam<CloseFaultCase> {};

TEST_P(CloseFaultTest, RaisesDiskFullAfterMarkingTheFileClosed) {
  const CloseFaultCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "out.txt";
  FaultFileSystem rig;
  CStdioFile file(rig);
  ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
  file.WriteString("pending\n");
  Plan(rig, FileCall::kWrite, c.write);
  // The output's last step, which gives it its name, and the close that
  // discards it after a failed write.
  Plan(rig, FileCall::kPublish, c.close);
  Plan(rig, FileCall::kClose, c.close);
  try {
    file.Close();
    ADD_FAILURE() << "no CFileException";
  } catch (const CFileException& e) {
    ExpectDiskFull(e, path, c.error);
  }
  EXPECT_EQ(rig.OpenFiles(), 0) << "the failed close kept the file";
  EXPECT_FALSE(file.IsOpen());
  EXPECT_NO_THROW(file.Close());
  EXPECT_FALSE(Exists(path)) << "a failed output took its name";
  EXPECT_EQ(kelvane::testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  EXPECT_TRUE(file.Open(path.c_str(), kCreateWrite)) << "the closed object cannot open again";
}

INSTANTIATE_TEST_SUITE_P(Failure, CloseFaultTest, ::testing::ValuesIn(kCloseFaultCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A run with two outputs flushes both, then closes both: a failure in the
// second keeps the first from its name too.
TEST(WriteStringTest, TwoOutputsArePublishedOnlyWhenBothAreWhole) {
  for (const bool secondFails : {false, true}) {
    SCOPED_TRACE(secondFails ? "the second fails" : "both whole");
    TempDir dir;
    const std::string first = dir / "aJ.txt";
    const std::string second = dir / "bJ.txt";
    FaultFileSystem rig;
    if (secondFails) {
      rig.SetRule([&second](const kelvane::testing::FileCallInfo& c) {
        return c.call == FileCall::kWrite && c.path == second ? kelvane::testing::Fault::Fail(ENOSPC)
                                                              : kelvane::testing::Fault::Pass();
      });
    }
    {
      CStdioFile a(rig);
      CStdioFile b(rig);
      ASSERT_TRUE(a.Open(first.c_str(), kCreateWrite));
      ASSERT_TRUE(b.Open(second.c_str(), kCreateWrite));
      a.WriteString("kept\n");
      b.WriteString("removed\n");
      try {
        a.Flush();
        b.Flush();
        EXPECT_FALSE(Exists(first)) << "a flushed output took its name";
        a.Close();
        b.Close();
        EXPECT_FALSE(secondFails) << "no CFileException";
      } catch (const CFileException& e) {
        EXPECT_TRUE(secondFails) << e.GetErrorMessage();
        ExpectDiskFull(e, second, ENOSPC);
      }
    }
    EXPECT_EQ(Exists(first), !secondFails);
    EXPECT_EQ(Exists(second), !secondFails);
    if (!secondFails) {
      EXPECT_EQ(ReadFile(first), "kept\r\n");
      EXPECT_EQ(ReadFile(second), "removed\r\n");
    }
    EXPECT_EQ(kelvane::testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// Interrupted calls are retried by the system's side of the seam; see
// posix_file_test.cpp.
TEST(WriteFaultTest, ShortWritesStillPutEverythingOut) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  const std::string text = Bytes(3 * kWriteBufferSize, 'w') + "\n";
  {
    FaultFileSystem rig;
    rig.SetWriteChunk(1000);
    rig.RecordCalls();
    CStdioFile file(rig);
    ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
    EXPECT_NO_THROW(file.WriteString(text.c_str()));
    EXPECT_NO_THROW(file.Close());
    std::size_t writes = 0;
    for (const auto& call : rig.Calls()) writes += call.info.call == FileCall::kWrite ? 1 : 0;
    EXPECT_GE(writes, 13u) << "every write was to come out short";
  }
  EXPECT_EQ(ReadFile(path), Bytes(3 * kWriteBufferSize, 'w') + "\r\n");
}

TEST(WriteFaultTest, DestroyingAFileWhoseFlushFailsRaisesNothingAndReleasesIt) {
  TempDir dir;
  const std::string path = dir / "out.txt";
  {
    FaultFileSystem rig;
    Plan(rig, FileCall::kWrite, FailFrom(1, ENOSPC));
    CStdioFile file(rig);
    ASSERT_TRUE(file.Open(path.c_str(), kCreateWrite));
    file.WriteString("lost\n");
  }
  EXPECT_FALSE(Exists(path));
  CStdioFile again;
  EXPECT_TRUE(again.Open(path.c_str(), kCreateWrite)) << "the name stayed taken";
}

// A real write failure: a child process under a small file-size limit, set up
// as the programs set themselves up, so that the write fails with EFBIG
// instead of SIGXFSZ killing it.
// The child reports through its exit status what it caught.
enum ChildResult { kCaughtDiskFull = 0, kNoException = 1, kWrongException = 2, kOpenFailed = 3 };

struct SizeLimitCase {
  const char* name;
  std::size_t bytes;  // written in one WriteString
  bool failsInWrite;  // otherwise the failure comes at Close
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) { *os << c.name; }

const SizeLimitCase kSizeLimitCases[] = {
    {"buffer_fills_past_the_limit", 3 * kWriteBufferSize, true},
    {"close_writes_past_the_limit", 2000, false},
};

class FileSizeLimitTest : public ::testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimitTest, WriteRefusedByTheKernelRaisesDiskFull) {
  const SizeLimitCase& c = GetParam();
  constexpr rlim_t kLimit = 1000;
  TempDir dir;
  const std::string path = dir / "out.txt";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kelvane::PrepareProcessForFileErrors();
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int result = kNoException;
    CStdioFile file;
    if (!file.Open(path.c_str(), kCreateWrite)) ::_exit(kOpenFailed);
    const std::string text = Bytes(c.bytes, 'f');
    try {
      file.WriteString(text.c_str());
      if (c.failsInWrite) ::_exit(kNoException);
      file.Close();
    } catch (const CFileException& e) {
      const bool right = e.m_cause == CFileException::diskFull && e.m_strFileName == path && e.m_lOsError == EFBIG &&
                         (c.failsInWrite || !file.IsOpen());
      result = right ? kCaughtDiskFull : kWrongException;
    } catch (...) {
      result = kWrongException;
    }
    ::_exit(result);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), kCaughtDiskFull);
  EXPECT_FALSE(Exists(path)) << "an output cut short by the limit took its name";
  EXPECT_EQ(kelvane::testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Failure, FileSizeLimitTest, ::testing::ValuesIn(kSizeLimitCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
