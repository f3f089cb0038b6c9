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

// Whether the lines of run follow the piece rules one by one, byte by byte:
// what a Debug build checks of every run the sweep gives.
[[maybe_unused]] bool LinesArePieces(const LineRun& run, std::size_t maxContent) {
  for (std::size_t i = 0; i < run.count; ++i) {
    const std::size_t start = run.Start(i);
    const std::size_t lf = run.lineEnds[i] - 1;
    if (run.bytes[lf] != '\n') return false;
    for (std::size_t k = start; k < lf; ++k) {
      if (IsRunStop(run.bytes[k])) return false;
    }
    const bool crLf = lf > start && run.bytes[lf - 1] == '\r';
    if (run.contentEnds[i] != lf - (crLf ? 1 : 0) || run.contentEnds[i] - start > maxContent) return false;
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
    m_file = m_fileSystem->OpenForReading(path);
    if (m_file == nullptr) why = m_fileSystem->LastOpenRefusal();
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
        [this](char* buffer, std::size_t count) { return m_file->Read(buffer, count); }, m_blocks.read);
  }
  // A CR at the end of a block is kept for the next, where its LF may be.
  const std::size_t keep = std::min(m_end - m_pos, BlockReader::kHeadroom);
  char kept[BlockReader::kHeadroom];
  if (keep > 0) std::memcpy(kept, m_in + m_pos, keep);
  const BlockReader::Result got = m_reader->Next();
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
    const BlockReader::Result got = m_reader->Next();
    if (got.read.osError != 0) throw CFileException(CFileException::generic, m_path, got.read.osError);
    if (got.read.bytes == 0) break;
    count += got.read.bytes;
  }
  m_afterCtrlZ = count;
  return count;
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
    const char* src = m_in + m_pos;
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

    if (src[i] == '\n') {
      buffer[taken++] = '\n';
      ++m_pos;
      break;
    }
    if (src[i] == kCtrlZ) {
      EndAtCtrlZ();
      ended = true;
      break;
    }
    // A CR: whether it pairs with a LF may only show after the next fill.
    if (m_pos + 1 == m_end) Fill();
    if (m_pos + 1 < m_end && m_in[m_pos + 1] == '\n') {
      buffer[taken++] = '\n';
      m_pos += 2;
      break;
    }
    buffer[taken++] = '\r';
    ++m_pos;
  }
  if (taken == 0 && ended) return nullptr;
  buffer[taken] = '\0';
  if (length != nullptr) *length = taken;
  if (beforeNul != nullptr) *beforeNul = firstNul == kNoNul ? taken : firstNul;
  return buffer;
}

std::size_t LineRun::CopyPiece(std::size_t i, char* to) const {
  const std::size_t start = Start(i);
  const std::size_t content = contentEnds[i] - start;
  std::memcpy(to, bytes + start, content);
  to[content] = '\n';
  to[content + 1] = '\0';
  return content + 1;
}

bool CStdioFile::ReadLines(unsigned limit, LineRun& run) {
  run.count = 0;
  run.crLfLines = 0;
  if (!IsOpen() || limit < 2) return false;
  if (m_pos == m_end && !Fill()) return false;
  const char* const src = m_in + m_pos;
  const std::size_t count = m_end - m_pos;
  // A piece holds at most limit - 1 bytes: the content and its LF.
  const std::size_t maxContent = limit - 2;
  run.bytes = src;
  std::size_t lines = 0;
  std::size_t crLfLines = 0;
  std::size_t lineStart = 0;  // of the line not yet ended
  bool stopped = false;
  // Kept in a local: the stores into run could otherwise change it.
  uint64_t (*const runStopsAt)(const char*) = m_kernels->runStopsAt;
  char last[kSweep];
  for (std::size_t c = 0; c < count && !stopped; c += kSweep) {
    const char* chunk = src + c;
    if (count - c < kSweep) {
      // The last bytes, with bytes after them that stop nothing; the line
      // they end in does not end in the block.
      std::memcpy(last, chunk, count - c);
      std::memset(last + (count - c), 'x', kSweep - (count - c));
      chunk = last;
    }
    for (uint64_t stops = runStopsAt(chunk); stops != 0; stops &= stops - 1) {
      const std::size_t lf = c + static_cast<std::size_t>(std::countr_zero(stops));
      if (src[lf] != '\n') {
        stopped = true;
        break;
      }
      // A CR right before a LF is always the pair's: a lone CR stays content.
      const std::size_t contentEnd = lf > lineStart && src[lf - 1] == '\r' ? lf - 1 : lf;
      if (contentEnd - lineStart > maxContent) {
        stopped = true;
        break;
      }
      run.contentEnds[lines] = static_cast<uint32_t>(contentEnd);
      run.lineEnds[lines] = static_cast<uint32_t>(lf + 1);
      crLfLines += contentEnd < lf ? 1 : 0;
      ++lines;
      lineStart = lf + 1;
      if (lines == LineRun::kMaxLines) {
        stopped = true;
        break;
      }
    }
    // A line that has not ended within a piece's length is no whole line.
    if (c + kSweep - lineStart > maxContent + 1) break;
  }
  run.count = lines;
  run.crLfLines = crLfLines;
  assert(LinesArePieces(run, maxContent));
  m_pos += lineStart;
  return lines > 0;
}

void CStdioFile::GiveBackLines(const LineRun& run, std::size_t first) {
  if (!IsOpen() || first >= run.count) return;
  const std::size_t end = run.lineEnds[run.count - 1];
  const std::size_t back = end - run.Start(first);
  if (m_in == nullptr || run.bytes + end != m_in + m_pos || back > m_pos) return;
  m_pos -= back;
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
  if (run.crLfLines == run.count) {
    // Each line goes out as it was read: one copy for all of them.
    const std::size_t from = run.Start(first);
    AppendOutput(run.bytes + from, run.lineEnds[first + count - 1] - from);
    return;
  }
  if (run.crLfLines == 0) {
    for (std::size_t i = first; i < first + count; ++i) {
      const std::size_t start = run.Start(i);
      AppendLine(run.bytes + start, run.contentEnds[i] - start);
    }
    return;
  }
  // Lines that ended CR LF go out together as they were read, each other
  // line as its content and a CR LF.
  std::size_t spanFrom = run.Start(first);
  std::size_t spanTo = spanFrom;
  for (std::size_t i = first; i < first + count; ++i) {
    const std::size_t lineEnd = run.lineEnds[i];
    const std::size_t contentEnd = run.contentEnds[i];
    if (lineEnd - contentEnd == 2) {
      spanTo = lineEnd;
      continue;
    }
    if (spanTo > spanFrom) AppendOutput(run.bytes + spanFrom, spanTo - spanFrom);
    const std::size_t start = run.Start(i);
    AppendLine(run.bytes + start, contentEnd - start);
    spanFrom = spanTo = lineEnd;
  }
  if (spanTo > spanFrom) AppendOutput(run.bytes + spanFrom, spanTo - spanFrom);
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
  m_writer.reset();
  m_out = nullptr;
  m_outUsed = 0;
  m_reader.reset();
  m_in = nullptr;
  m_pos = 0;
  m_end = 0;
  const std::unique_ptr<OsFile> file = std::move(m_file);
  file->Close();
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
    m_writer.reset();
    m_out = nullptr;
    m_outUsed = 0;
  }
  // A write that failed before, reported or not, keeps the output from its
  // name.
  if (error == 0) error = m_writeError;
  // Reading ahead ends before the file is released.
  m_reader.reset();
  m_in = nullptr;
  m_pos = 0;
  m_end = 0;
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
