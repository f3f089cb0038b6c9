#include "platform/stdio_file.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/file_exception.h"
#include "platform/simd.h"
#include "platform/simd_level.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>
#endif

namespace kelvane {

// The kernels of one level for the bytes of the read and write blocks.
struct TextKernels {
  std::size_t (*copyTextRun)(char* dst, const char* src, std::size_t count, std::size_t& firstNul);
  bool (*copyLineBody)(char* dst, const char* src, std::size_t count);
  uint64_t (*runStopsAt)(const char* src);
};

namespace {

constexpr char kCtrlZ = 0x1A;

// True for the bytes that text-mode reading must look at: LF ends a piece,
// CR may begin a CR LF pair, Ctrl-Z ends the file.
constexpr bool IsTextModeByte(unsigned char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

constexpr std::size_t kNoNul = static_cast<std::size_t>(-1);

#if KELVANE_X86_SIMD
// For a block of bytes at offset at, whose bits are set in stop for each LF,
// CR and Ctrl-Z and in nul for each NUL: notes in firstNul, when still
// kNoNul, the offset of a NUL before the first stop, and gives whether there
// is a stop.
bool NoteTextBlock(std::size_t at, unsigned stop, unsigned nul, std::size_t& firstNul) {
  if (firstNul == kNoNul) {
    const unsigned nulBeforeStop = stop == 0 ? nul : nul & ((stop & (0u - stop)) - 1);
    if (nulBeforeStop != 0) firstNul = at + static_cast<std::size_t>(std::countr_zero(nulBeforeStop));
  }
  return stop != 0;
}
#endif

// Copies the count bytes at src to dst up to the first LF, CR or Ctrl-Z and
// gives its offset, or count when there is none; dst may receive more of the
// count bytes than that, never more than count. firstNul, when still kNoNul,
// receives the offset of a NUL before the returned one.
//
// Every byte of the input passes through here, so where the processor allows
// 32 bytes at a time are copied and tested for any byte up to 0x1A, which
// LF, CR, Ctrl-Z and NUL all are; only a block with such a byte (in text,
// nearly always the line's end) is tested exactly.
std::size_t CopyTextRunFrom(char* dst, const char* src, std::size_t i, std::size_t count, std::size_t& firstNul) {
  for (; i < count; ++i) {
    const auto c = static_cast<unsigned char>(src[i]);
    if (IsTextModeByte(c)) break;
    if (c == '\0' && firstNul == kNoNul) firstNul = i;
    dst[i] = src[i];
  }
  return i;
}

std::size_t CopyTextRunPlain(char* dst, const char* src, std::size_t count, std::size_t& firstNul) {
  return CopyTextRunFrom(dst, src, 0, count, firstNul);
}

#if KELVANE_X86_SIMD
std::size_t CopyTextRunSse2(char* dst, const char* src, std::size_t count, std::size_t& firstNul) {
  std::size_t i = 0;
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  const __m128i zero = _mm_setzero_si128();
  const auto exact = [&](__m128i v) {
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, ctrlZ));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  const auto nuls = [&](__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))); };
  const auto low = [&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, ctrlZ), v); };
  for (; i + 32 <= count; i += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
    if (_mm_movemask_epi8(_mm_or_si128(low(a), low(b))) == 0) continue;
    const unsigned stop = exact(a) | exact(b) << 16;
    if (NoteTextBlock(i, stop, nuls(a) | nuls(b) << 16, firstNul)) {
      return i + static_cast<std::size_t>(std::countr_zero(stop));
    }
  }
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
    const unsigned stop = exact(a);
    if (NoteTextBlock(i, stop, nuls(a), firstNul)) return i + static_cast<std::size_t>(std::countr_zero(stop));
  }
  return CopyTextRunFrom(dst, src, i, count, firstNul);
}
#endif

// Copies the count bytes at src to dst and gives true when none of them is
// a LF; dst then holds them all. With a LF among them, dst may hold some of
// them, never more than count, and the caller starts again.
//
// A piece is copied and searched in one go: 16 bytes at a time where the
// processor allows, the last 16 overlapping the ones before.
bool CopyLineBodyPlain(char* dst, const char* src, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (src[i] == '\n') return false;
    dst[i] = src[i];
  }
  return true;
}

#if KELVANE_X86_SIMD
bool CopyLineBodySse2(char* dst, const char* src, std::size_t count) {
  if (count < 16) return CopyLineBodyPlain(dst, src, count);
  const __m128i lf = _mm_set1_epi8('\n');
  __m128i seen = _mm_setzero_si128();
  const auto copy = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), v);
    seen = _mm_or_si128(seen, _mm_cmpeq_epi8(v, lf));
  };
  for (std::size_t i = 0; i + 16 <= count; i += 16) copy(i);
  copy(count - 16);
  return _mm_movemask_epi8(seen) == 0;
}
#endif

// The bytes that end a run of lines: LF, where a line ends, and NUL and
// Ctrl-Z, which only ReadString deals with.
constexpr bool IsRunStop(char c) { return c == '\n' || c == '\0' || c == kCtrlZ; }

constexpr std::size_t kSweep = 64;

// The run stops among the kSweep bytes at src, one bit per byte.
uint64_t RunStopsAtPlain(const char* src) {
  uint64_t stops = 0;
  for (std::size_t at = 0; at < kSweep; ++at) {
    if (IsRunStop(src[at])) stops |= uint64_t{1} << at;
  }
  return stops;
}

#if KELVANE_X86_SIMD
uint64_t RunStopsAtSse2(const char* src) {
  uint64_t stops = 0;
  // LF and Ctrl-Z differ in one bit only, so one compare finds both.
  const __m128i bit4 = _mm_set1_epi8(0x10);
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t at = 0; at < kSweep; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, bit4), ctrlZ), _mm_cmpeq_epi8(v, zero));
    stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(stop))) << at;
  }
  return stops;
}

KELVANE_TARGET_AVX2 uint64_t RunStopsAtAvx2(const char* src) {
  const __m256i bit4 = _mm256_set1_epi8(0x10);
  const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
  const __m256i zero = _mm256_setzero_si256();
  uint64_t stops = 0;
  for (std::size_t at = 0; at < kSweep; at += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    const __m256i stop =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v, bit4), ctrlZ), _mm256_cmpeq_epi8(v, zero));
    stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(stop))) << at;
  }
  return stops;
}

KELVANE_TARGET_AVX512 uint64_t RunStopsAtAvx512(const char* src) {
  const __m512i v = _mm512_loadu_si512(src);
  return _mm512_cmpeq_epi8_mask(_mm512_or_si512(v, _mm512_set1_epi8(0x10)), _mm512_set1_epi8(kCtrlZ)) |
         _mm512_testn_epi8_mask(v, v);
}
#endif

constexpr TextKernels kPlainTextKernels{&CopyTextRunPlain, &CopyLineBodyPlain, &RunStopsAtPlain};
constexpr TextKernels kTextKernels[] = {
#if KELVANE_X86_SIMD
    kPlainTextKernels,
    {&CopyTextRunSse2, &CopyLineBodySse2, &RunStopsAtSse2},
    {&CopyTextRunSse2, &CopyLineBodySse2, &RunStopsAtAvx2},
    {&CopyTextRunSse2, &CopyLineBodySse2, &RunStopsAtAvx512},
#else
    kPlainTextKernels,
    kPlainTextKernels,
    kPlainTextKernels,
    kPlainTextKernels,
#endif
};

using RunStopsFinder = uint64_t (*)(const char*);

// Where FindLines puts the lines it finds: the offset of each one's content
// end and of one past its LF, from the bytes it was given.
struct FoundLines {
  uint32_t* contentEnds;
  uint32_t* lineEnds;
  std::size_t max;                 // room for this many
  uint32_t base = 0;               // added to every offset stored
  uint32_t* crLfBefore = nullptr;  // when given, gets lines ending CR LF up to each one, after it
  std::size_t count = 0;           // lines found
  std::size_t crLf = 0;            // of which end CR LF
  std::size_t taken = 0;           // bytes of them, up to the last one's LF
};

// The kSweep bytes of src from c on. Where fewer than kSweep of the count
// are left, they are copied to last with bytes after them that stop
// nothing: the line they end in does not end in the block.
const char* SweepFrom(const char* src, std::size_t c, std::size_t count, char* last) {
  if (count - c >= kSweep) return src + c;
  std::memcpy(last, src + c, count - c);
  std::memset(last + (count - c), 'x', kSweep - (count - c));
  return last;
}

// Finds the whole lines at the start of the count bytes at src (see
// CStdioFile::PeekLines), at most found.max of them, each of at most
// maxContent bytes before its line end.
void FindLines(RunStopsFinder stopsAt, const char* src, std::size_t count, std::size_t maxContent, FoundLines& found) {
  // Kept in locals: the stores of line ends could otherwise change them.
  const uint32_t base = found.base;
  uint32_t* const crLfBefore = found.crLfBefore;
  std::size_t lines = 0;
  std::size_t crLfLines = 0;
  std::size_t lineStart = 0;  // of the line not yet ended
  const auto finish = [&] {
    found.count = lines;
    found.crLf = crLfLines;
    found.taken = lineStart;
  };
  char last[kSweep];
  for (std::size_t c = 0; c < count; c += kSweep) {
    for (uint64_t stops = stopsAt(SweepFrom(src, c, count, last)); stops != 0; stops &= stops - 1) {
      const std::size_t lf = c + static_cast<std::size_t>(std::countr_zero(stops));
      // A CR right before a LF is always the pair's: a lone CR stays content.
      const std::size_t contentEnd = lf - (lf > lineStart && src[lf - 1] == '\r' ? 1 : 0);
      // A NUL or a Ctrl-Z, and a line too long for a piece, end the lines.
      if (src[lf] != '\n' || contentEnd - lineStart > maxContent) return finish();
      found.contentEnds[lines] = base + static_cast<uint32_t>(contentEnd);
      found.lineEnds[lines] = base + static_cast<uint32_t>(lf + 1);
      crLfLines += lf - contentEnd;
      if (crLfBefore != nullptr) crLfBefore[lines + 1] = crLfBefore[0] + static_cast<uint32_t>(crLfLines);
      ++lines;
      lineStart = lf + 1;
      if (lines == found.max) return finish();
    }
    // A line that has not ended within a piece's length is no whole line.
    if (c + kSweep - lineStart > maxContent + 1) break;
  }
  finish();
}

}  // namespace

// The whole lines of a read block, found by the thread that read it while
// the pass works on the block before: the sweep for line ends is the larger
// part of the pass's own work on a byte, and that thread waits for free
// blocks most of the time. They are the lines PeekLines would find with the
// limit, from after the block's first LF (what lies before it ends a line
// begun in the block before) and again after the LF of each piece that is
// no such line (one too long, or holding a NUL, which ReadString reads),
// up to a Ctrl-Z or the block's end. Offsets are from the block's data. The
// lines of one stretch follow each other; the stretches, kMaxStretches at
// most, are split by the pieces between them. Where they run out, PeekLines
// finds the lines itself.
struct BlockLines {
  static constexpr std::size_t kMaxLines = 8192;
  static constexpr std::size_t kMaxStretches = 64;

  unsigned limit = 0;  // the limit they were found with, 0 for none found
  std::size_t count = 0;
  std::size_t stretches = 0;
  uint32_t stretchStart[kMaxStretches];      // where each begins, rising
  uint32_t stretchFirstLine[kMaxStretches];  // its first line
  uint32_t contentEnds[kMaxLines];
  uint32_t lineEnds[kMaxLines];
  uint32_t crLfBefore[kMaxLines + 1];  // lines ending CR LF before line i
};

namespace {

// Whether the lines of run follow the piece rules one by one, byte by byte:
// what a Debug build checks of every run the sweep gives.
[[maybe_unused]] bool LinesArePieces(const LineRun& run, std::size_t maxContent) {
  const char* const bytes = run.Bytes();
  for (std::size_t i = 0; i < run.Count(); ++i) {
    const std::size_t start = run.Start(i);
    const std::size_t lf = run.LineEnd(i) - 1;
    if (bytes[lf] != '\n') return false;
    for (std::size_t k = start; k < lf; ++k) {
      if (IsRunStop(bytes[k])) return false;
    }
    const bool crLf = lf > start && bytes[lf - 1] == '\r';
    if (run.ContentEnd(i) != lf - (crLf ? 1 : 0) || run.ContentEnd(i) - start > maxContent) return false;
  }
  return true;
}

}  // namespace

CStdioFile::CStdioFile(FileSystem& fileSystem, SimdLevel level)
    : m_fileSystem(&fileSystem), m_kernels(&KernelsOfLevel(kTextKernels, level)) {}

CStdioFile::~CStdioFile() {
  if (!IsOpen()) return;
  if (m_forWriting) {
    Discard();
    return;
  }
  try {
    Close();
  } catch (const CFileException&) {
    // The file is closed all the same; the failure that led here is the one
    // that gets reported.
  }
}

bool CStdioFile::Open(const char* path, unsigned flags, OpenRefusal* refusal) {
  if (IsOpen()) return false;
  if (path == nullptr || *path == '\0') {
    if (refusal != nullptr) *refusal = OpenRefusal{OpenRefusal::kMissing};
    return false;
  }
  OpenRefusal why;
  m_forWriting = (flags & modeCreate) != 0 && (flags & modeWrite) != 0;
  if (m_forWriting) {
    m_file = m_fileSystem->CreateForWriting(path, why);
  } else if (flags == modeRead) {
    m_file = m_fileSystem->OpenForReading(path, why);
  }
  if (m_file == nullptr) {
    if (refusal != nullptr) *refusal = why;
    return false;
  }
  m_writeError = 0;
  m_path = m_fileSystem->MakeFullPath(path);
  m_blocks = m_fileSystem->Blocks();
  m_atEnd = false;
  m_readTotal = 0;
  m_ctrlZAt = -1;
  m_pos = 0;
  m_end = 0;
  m_outUsed = 0;
  return true;
}

bool CStdioFile::Fill() {
  if (m_atEnd) return false;
  if (m_reader == nullptr) {
    m_reader = std::make_unique<BlockReader>(
        [this](char* buffer, std::size_t count) { return m_file->Read(buffer, count); }, m_blocks.read,
        [this](std::size_t slot, const char* data, std::size_t count) { FindBlockLines(slot, data, count); });
  }
  // A CR at the end of a block is kept for the next, where its LF may be.
  const std::size_t keep = std::min(m_end - m_pos, BlockReader::kHeadroom);
  char kept[BlockReader::kHeadroom];
  if (keep > 0) std::memcpy(kept, m_in + m_pos, keep);
  const BlockReader::Result got = m_reader->Next();
  ++m_blocksTaken;
  m_slot = got.slot;
  m_dataStart = keep;
  char* const start = got.data - keep;
  if (keep > 0) std::memcpy(start, kept, keep);
  m_in = start;
  m_pos = 0;
  m_end = keep;
  if (got.read.osError != 0) throw CFileException(CFileException::generic, m_path, got.read.osError);
  if (got.read.bytes == 0) {
    m_atEnd = true;
    return false;
  }
  m_end += std::min(got.read.bytes, m_blocks.read);
  m_readTotal += std::min(got.read.bytes, m_blocks.read);
  return true;
}

void CStdioFile::EndAtCtrlZ() {
  m_ctrlZAt = static_cast<int64_t>(m_readTotal - (m_end - m_pos));
  m_afterCtrlZ = m_end - m_pos;
  m_atEnd = true;
  m_pos = m_end;
}

uint64_t CStdioFile::CountBytesFromCtrlZ() {
  if (!IsOpen() || m_ctrlZAt < 0 || m_reader == nullptr) return 0;
  uint64_t count = m_afterCtrlZ;
  for (;;) {
    // Each block goes back to the reader: a view of the one before is stale.
    const BlockReader::Result got = m_reader->Next();
    ++m_blocksTaken;
    if (got.read.osError != 0) throw CFileException(CFileException::generic, m_path, got.read.osError);
    if (got.read.bytes == 0) break;
    count += got.read.bytes;
  }
  m_afterCtrlZ = count;
  return count;
}

inline CStdioFile::RunStop CStdioFile::TakeRunStop(char* buffer, std::size_t& taken) {
  const char stop = m_in[m_pos];
  if (stop == '\n') {
    buffer[taken++] = '\n';
    ++m_pos;
    return RunStop::kPieceEnds;
  }
  if (stop == kCtrlZ) {
    EndAtCtrlZ();
    return RunStop::kTextEnds;
  }
  // A CR: whether it pairs with a LF may only show after the next fill.
  if (m_pos + 1 == m_end) Fill();
  if (m_pos + 1 < m_end && m_in[m_pos + 1] == '\n') {
    buffer[taken++] = '\n';
    m_pos += 2;
    return RunStop::kPieceEnds;
  }
  buffer[taken++] = '\r';
  ++m_pos;
  return RunStop::kPieceGoesOn;
}

char* CStdioFile::ReadString(char* buffer, unsigned limit, std::size_t* length, std::size_t* beforeNul) {
  if (!IsOpen() || limit == 0) return nullptr;
  const std::size_t max = limit - 1;
  std::size_t taken = 0;
  std::size_t firstNul = kNoNul;
  bool ended = false;
  while (taken < max) {
    if (m_pos == m_end && !Fill()) {
      ended = true;
      break;
    }
    const char* const src = m_in + m_pos;
    // A Ctrl-Z before the piece's first byte ends the file here, before the
    // run below has copied anything: the end leaves the buffer untouched.
    if (taken == 0 && *src == kCtrlZ) {
      EndAtCtrlZ();
      ended = true;
      break;
    }
    const std::size_t scan = std::min(m_end - m_pos, max - taken);
    std::size_t nulInRun = kNoNul;
    const std::size_t i = m_kernels->copyTextRun(buffer + taken, src, scan, nulInRun);
    if (firstNul == kNoNul && nulInRun != kNoNul) firstNul = taken + nulInRun;
    taken += i;
    m_pos += i;
    if (i == scan) continue;
    const RunStop stop = TakeRunStop(buffer, taken);
    if (stop == RunStop::kPieceGoesOn) continue;
    ended = stop == RunStop::kTextEnds;
    break;
  }
  if (taken == 0 && ended) return nullptr;
  buffer[taken] = '\0';
  if (length != nullptr) *length = taken;
  if (beforeNul != nullptr) *beforeNul = firstNul == kNoNul ? taken : firstNul;
  return buffer;
}

std::size_t LineRun::CopyPiece(std::size_t i, char* to) const {
  const std::size_t start = Start(i);
  const std::size_t content = ContentEnd(i) - start;
  std::memcpy(to, Bytes() + start, content);
  to[content] = '\n';
  to[content + 1] = '\0';
  return content + 1;
}

bool CStdioFile::PeekLines(unsigned limit, LineRun& run) {
  run.m_count = 0;
  run.m_crLfLines = 0;
  run.m_bytes = nullptr;
  run.m_block = nullptr;
  if (!IsOpen() || limit < 2) return false;
  if (m_blockLines == nullptr) {
    // From now on the reading thread finds the lines of each block it reads;
    // the limit, stored last, tells it so.
    m_blockLines.reset(new BlockLines[BlockReader::kBlocks]);
    m_linesFinder.store(m_kernels->runStopsAt, std::memory_order_relaxed);
    m_linesLimit.store(limit, std::memory_order_release);
  }
  if (m_pos == m_end && !Fill()) return false;
  run.m_bytes = m_in + m_pos;
  run.m_block = &m_blocksTaken;
  run.m_blockNumber = m_blocksTaken;
  std::size_t bytes = m_end - m_pos;
  if (PeekFoundLines(limit, run, bytes)) return true;
  // A piece holds at most limit - 1 bytes: the content and its LF.
  const std::size_t maxContent = limit - 2;
  FoundLines found{run.m_contentEnds, run.m_lineEnds, LineRun::kMaxLines};
  FindLines(m_kernels->runStopsAt, m_in + m_pos, bytes, maxContent, found);
  run.m_contentEndOf = run.m_contentEnds;
  run.m_lineEndOf = run.m_lineEnds;
  run.m_base = 0;
  run.m_count = found.count;
  run.m_crLfLines = found.crLf;
  assert(LinesArePieces(run, maxContent));
  return found.count > 0;
}

bool CStdioFile::PeekFoundLines(unsigned limit, LineRun& run, std::size_t& bytes) {
  const BlockLines& lines = m_blockLines[m_slot];
  if (lines.limit != limit || lines.count == 0 || m_pos < m_dataStart) return false;
  const std::size_t at = m_pos - m_dataStart;  // in the block's data
  // The stretch that holds the line beginning at at, and that line: its
  // first, or one that follows a line of it.
  const uint32_t* const starts = lines.stretchStart;
  const std::size_t stretch = static_cast<std::size_t>(std::upper_bound(starts, starts + lines.stretches, at) - starts);
  // Before the first stretch lie the lines of a block that begins with a
  // line's start, which PeekLines finds itself. Lines that begin between
  // stretches (the end of a long line cut into pieces is one) are found
  // there too, up to the next stretch, so that the next look begins with
  // its lines.
  if (stretch == 0) return false;
  if (stretch < lines.stretches) bytes = std::min(bytes, starts[stretch] - at);
  const std::size_t firstLine = lines.stretchFirstLine[stretch - 1];
  const std::size_t endLine = stretch < lines.stretches ? lines.stretchFirstLine[stretch] : lines.count;
  std::size_t i = firstLine;
  if (at != starts[stretch - 1]) {
    const uint32_t* const ends = lines.lineEnds;
    const uint32_t* const before = std::lower_bound(ends + firstLine, ends + endLine, at);
    if (before == ends + endLine || *before != at) return false;
    i = static_cast<std::size_t>(before - ends) + 1;
  }
  if (i >= endLine) return false;
  const std::size_t count = std::min(endLine - i, LineRun::kMaxLines);
  run.m_contentEndOf = lines.contentEnds + i;
  run.m_lineEndOf = lines.lineEnds + i;
  run.m_base = static_cast<uint32_t>(at);
  run.m_count = count;
  run.m_crLfLines = lines.crLfBefore[i + count] - lines.crLfBefore[i];
  assert(LinesArePieces(run, limit - 2));
  return true;
}

void CStdioFile::FreeBlockLines::operator()(BlockLines* lines) const { delete[] lines; }

// Runs on the thread that read the block, before it is handed over.
void CStdioFile::FindBlockLines(std::size_t slot, const char* data, std::size_t count) {
  const unsigned limit = m_linesLimit.load(std::memory_order_acquire);
  if (limit < 2) return;
  const RunStopsFinder stopsAt = m_linesFinder.load(std::memory_order_relaxed);
  BlockLines& lines = m_blockLines[slot];
  lines.limit = limit;
  lines.count = 0;
  lines.stretches = 0;
  lines.crLfBefore[0] = 0;
  const char* lf = static_cast<const char*>(std::memchr(data, '\n', count));
  while (lf != nullptr && lines.stretches < BlockLines::kMaxStretches && lines.count < BlockLines::kMaxLines) {
    const std::size_t start = static_cast<std::size_t>(lf - data) + 1;
    FoundLines found{lines.contentEnds + lines.count, lines.lineEnds + lines.count, BlockLines::kMaxLines - lines.count,
                     static_cast<uint32_t>(start), lines.crLfBefore + lines.count};
    FindLines(stopsAt, data + start, count - start, limit - 2, found);
    if (found.count > 0) {
      lines.stretchStart[lines.stretches] = static_cast<uint32_t>(start);
      lines.stretchFirstLine[lines.stretches] = static_cast<uint32_t>(lines.count);
      ++lines.stretches;
      lines.count += found.count;
    }
    // What ended the stretch: the block's end, the room, a Ctrl-Z (no later
    // byte is ever read), or a piece that ReadString reads, after whose LF
    // the next stretch may begin.
    const std::size_t stop = start + found.taken;
    if (stop >= count || found.count == found.max) break;
    lf = static_cast<const char*>(std::memchr(data + stop, '\n', count - stop));
    if (lf != nullptr && std::memchr(data + stop, kCtrlZ, static_cast<std::size_t>(lf - (data + stop))) != nullptr) {
      break;
    }
  }
}

void CStdioFile::ConsumeLines(const LineRun& run, std::size_t count) {
  const bool current = IsOpen() && run.m_block == &m_blocksTaken && run.m_blockNumber == m_blocksTaken &&
                       run.m_bytes == m_in + m_pos && count <= run.m_count;
  assert(current && "lines consumed of a view that is not the last one given");
  if (!current || count == 0) return;
  m_pos += run.LineEnd(count - 1);
}

inline void CStdioFile::AppendLine(const char* content, std::size_t count) {
  if (count + 2 > m_blocks.write - m_outUsed) {
    AppendOutput(content, count);
    AppendOutput("\r\n", 2);
    return;
  }
  char* const to = m_out + m_outUsed;
  std::memcpy(to, content, count);
  to[count] = '\r';
  to[count + 1] = '\n';
  m_outUsed += count + 2;
}

void CStdioFile::WriteLines(const LineRun& run, std::size_t first, std::size_t count) {
  if (!IsOpen() || count == 0) return;
  if (m_writer == nullptr) StartWriting();
  const char* const bytes = run.Bytes();
  if (run.CrLfLines() == run.Count()) {
    // Each line goes out as it was read: one copy for all of them.
    const std::size_t from = run.Start(first);
    AppendOutput(bytes + from, run.LineEnd(first + count - 1) - from);
    return;
  }
  if (run.CrLfLines() == 0) {
    for (std::size_t i = first; i < first + count; ++i) {
      const std::size_t start = run.Start(i);
      AppendLine(bytes + start, run.ContentEnd(i) - start);
    }
    return;
  }
  // Lines that ended CR LF go out together as they were read, each other
  // line as its content and a CR LF.
  std::size_t spanFrom = run.Start(first);
  std::size_t spanTo = spanFrom;
  for (std::size_t i = first; i < first + count; ++i) {
    const std::size_t lineEnd = run.LineEnd(i);
    const std::size_t contentEnd = run.ContentEnd(i);
    if (lineEnd - contentEnd == 2) {
      spanTo = lineEnd;
      continue;
    }
    if (spanTo > spanFrom) AppendOutput(bytes + spanFrom, spanTo - spanFrom);
    const std::size_t start = run.Start(i);
    AppendLine(bytes + start, contentEnd - start);
    spanFrom = spanTo = lineEnd;
  }
  if (spanTo > spanFrom) AppendOutput(bytes + spanFrom, spanTo - spanFrom);
}

void CStdioFile::WriteString(const char* text) { WriteString(text, std::strlen(text)); }

void CStdioFile::WriteString(const char* bytes, std::size_t length) {
  if (!IsOpen()) return;
  if (m_writer == nullptr) StartWriting();
  // What the filter writes is nearly always a line piece whose only LF is
  // its last byte, and nearly always the block has room for it.
  if (length > 0 && length < m_blocks.write - m_outUsed && bytes[length - 1] == '\n' &&
      m_kernels->copyLineBody(m_out + m_outUsed, bytes, length - 1)) {
    m_out[m_outUsed + length - 1] = '\r';
    m_out[m_outUsed + length] = '\n';
    m_outUsed += length + 1;
    return;
  }
  const char* const end = bytes + length;
  while (bytes < end) {
    const auto* lf = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    const char* const runEnd = lf != nullptr ? lf : end;
    AppendOutput(bytes, static_cast<std::size_t>(runEnd - bytes));
    if (lf == nullptr) break;
    if (m_blocks.write - m_outUsed >= 2) {
      m_out[m_outUsed] = '\r';
      m_out[m_outUsed + 1] = '\n';
      m_outUsed += 2;
    } else {
      AppendOutput("\r\n", 2);
    }
    bytes = lf + 1;
  }
}

void CStdioFile::StartWriting() {
  m_writer = std::make_unique<BlockWriter>(
      [this](const char* bytes, std::size_t count) { return WriteAll(bytes, count); }, m_blocks.write);
  m_out = m_writer->Block();
  m_outUsed = 0;
}

void CStdioFile::AppendOutput(const char* from, std::size_t count) {
  // A block is handed on each time it is full, and only then.
  for (;;) {
    const std::size_t room = m_blocks.write - m_outUsed;
    if (count <= room) {
      std::memcpy(m_out + m_outUsed, from, count);
      m_outUsed += count;
      return;
    }
    std::memcpy(m_out + m_outUsed, from, room);
    m_outUsed += room;
    from += room;
    count -= room;
    SubmitBlock();
  }
}

void CStdioFile::SubmitBlock() {
  const int error = m_writer->Submit(m_outUsed);
  m_out = m_writer->Block();
  m_outUsed = 0;
  if (error != 0) {
    if (m_writeError == 0) m_writeError = error;
    throw CFileException(CFileException::diskFull, m_path, error);
  }
}

void CStdioFile::WaitForWrites() {
  if (!IsOpen() || m_writer == nullptr) return;
  const int error = m_writer->Wait();
  if (error != 0) {
    if (m_writeError == 0) m_writeError = error;
    throw CFileException(CFileException::diskFull, m_path, error);
  }
}

void CStdioFile::Flush() {
  if (!IsOpen() || m_writer == nullptr) return;
  int error = m_writer->Wait();
  // After a failure nothing more goes out, so that the file ends with the
  // last byte the system took.
  if (error == 0 && m_writeError == 0 && !m_writer->Failed() && m_outUsed > 0) error = WriteAll(m_out, m_outUsed);
  m_outUsed = 0;
  if (m_writeError == 0) m_writeError = error;
  if (error == 0) error = m_writeError;
  if (error != 0) throw CFileException(CFileException::diskFull, m_path, error);
}

void CStdioFile::Discard() {
  if (!IsOpen()) return;
  DropWriter();
  StopReading();
  const std::unique_ptr<OsFile> file = std::move(m_file);
  file->Close();
}

void CStdioFile::DropWriter() {
  m_writer.reset();
  m_out = nullptr;
  m_outUsed = 0;
}

// Reading ahead ends, and every view of a block is stale from here on.
void CStdioFile::StopReading() {
  m_reader.reset();
  ++m_blocksTaken;
  m_in = nullptr;
  m_pos = 0;
  m_end = 0;
}

// Runs on the writer's thread for full blocks, and on the caller's for the
// last one; the descriptor stays open until both are done.
int CStdioFile::WriteAll(const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const OsResult put = m_file->Write(bytes + done, count - done);
    if (put.bytes > 0) {
      done += std::min(put.bytes, count - done);
      continue;
    }
    return put.osError != 0 ? put.osError : OsErrorOfFullDisk();
  }
  return 0;
}

void CStdioFile::Close() {
  if (!IsOpen()) return;
  int error = 0;
  if (m_writer != nullptr) {
    error = m_writer->Wait();
    // After a failure nothing more goes out, so that the file ends with the
    // last byte the system took.
    if (error == 0 && m_writeError == 0 && !m_writer->Failed() && m_outUsed > 0) error = WriteAll(m_out, m_outUsed);
    DropWriter();
  }
  // A write that failed before, reported or not, keeps the output from its
  // name.
  if (error == 0) error = m_writeError;
  // Reading ahead ends before the file is released.
  StopReading();
  // The object is closed before anything is raised.
  const std::unique_ptr<OsFile> file = std::move(m_file);
  const int closeError = m_forWriting && error == 0 ? file->Publish() : file->Close();
  if (error == 0) error = closeError;
  if (error != 0) throw CFileException(CFileException::diskFull, m_path, error);
}

namespace {

// A file whose first bytes were read already: it gives them first, then
// the failure met reading them, if any, then the rest of the file.
class PeekedFile : public OsFile {
 public:
  PeekedFile(std::unique_ptr<OsFile> file, std::string start, int osError)
      : m_file(std::move(file)), m_start(std::move(start)), m_osError(osError) {}

  OsResult Read(void* buffer, std::size_t count) override {
    if (m_given < m_start.size()) {
      const std::size_t n = std::min(count, m_start.size() - m_given);
      std::memcpy(buffer, m_start.data() + m_given, n);
      m_given += n;
      // Given whole, the start takes no more memory.
      if (m_given == m_start.size()) {
        std::string().swap(m_start);
        m_given = 0;
      }
      return {n, 0};
    }
    if (m_osError != 0) {
      const int osError = m_osError;
      m_osError = 0;
      return {0, osError};
    }
    return m_file->Read(buffer, count);
  }
  OsResult Write(const void* buffer, std::size_t count) override { return m_file->Write(buffer, count); }
  int Close() override { return m_file->Close(); }
  int Publish() override { return m_file->Publish(); }

 private:
  std::unique_ptr<OsFile> m_file;
  std::string m_start;
  std::size_t m_given = 0;
  int m_osError;
};

}  // namespace

std::string CStdioFile::PeekStart(std::size_t count) {
  if (!IsOpen() || m_reader != nullptr || m_writer != nullptr || m_end != 0) return {};
  std::string start(count, '\0');
  std::size_t got = 0;
  int osError = 0;
  while (got < count) {
    const OsResult read = m_file->Read(start.data() + got, count - got);
    if (read.osError != 0) {
      osError = read.osError;
      break;
    }
    if (read.bytes == 0) break;
    got += std::min(read.bytes, count - got);
  }
  start.resize(got);
  m_file = std::make_unique<PeekedFile>(std::move(m_file), start, osError);
  return start;
}

}  // namespace kelvane
