#include "filter/record_filter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

#include "filter/match/keyword_matcher.h"
#include "platform/simd.h"
#include "platform/simd_level.h"
#include "platform/stdio_file.h"

#if KELVANE_X86_SIMD
#include <immintrin.h>
#endif

namespace kelvane {

namespace {

// Whether a slash pair lies within the first length bytes of piece, from
// the first k to the one before end (end = length - 3, the k with k + 3
// inside).
bool SlashPairFrom(const char* piece, std::size_t k, std::size_t end) {
  for (; k < end; ++k) {
    if (piece[k] == '/' && piece[k + 3] == '/') return true;
  }
  return false;
}

bool IsHeaderLinePlain(const char* piece, std::size_t length) {
  return length >= 4 && SlashPairFrom(piece, 0, length - 3);
}

// The slash pairs that end among the 64 bytes at at, one bit each: bit k
// when at[k] and at[k - 3] are both '/'. The three bytes before at are read.
constexpr std::size_t kPairSweep = 64;

uint64_t PairEndsAtPlain(const char* at) {
  uint64_t ends = 0;
  for (std::size_t k = 0; k < kPairSweep; ++k) {
    if (at[k] == '/' && at[static_cast<std::ptrdiff_t>(k) - 3] == '/') ends |= uint64_t{1} << k;
  }
  return ends;
}

#if KELVANE_X86_SIMD
// Sixteen k at a time: the bytes at k and at k + 3, each compared with
// '/'. The loads stay inside the piece: the last reads up to k + 18.
bool IsHeaderLineSse2(const char* piece, std::size_t length) {
  if (length < 4 + 15) return IsHeaderLinePlain(piece, length);
  const std::size_t pairs = length - 3;
  const __m128i slash = _mm_set1_epi8('/');
  const auto anyPairFrom = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at + 3));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, slash), _mm_cmpeq_epi8(b, slash))) != 0;
  };
  std::size_t k = 0;
  for (; k + 16 <= pairs; k += 16) {
    if (anyPairFrom(k)) return true;
  }
  // The k left over are the last of a block that ends with the piece.
  return k < pairs && anyPairFrom(pairs - 16);
}

uint64_t PairEndsAtSse2(const char* at) {
  uint64_t ends = 0;
  const __m128i slash = _mm_set1_epi8('/');
  for (std::size_t k = 0; k < kPairSweep; k += 16) {
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k - 3));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(first, slash), _mm_cmpeq_epi8(second, slash));
    ends |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(both))) << k;
  }
  return ends;
}

KELVANE_TARGET_AVX2 uint64_t PairEndsAtAvx2(const char* at) {
  const __m256i slash = _mm256_set1_epi8('/');
  uint64_t ends = 0;
  for (std::size_t k = 0; k < kPairSweep; k += 32) {
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k));
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k - 3));
    const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(first, slash), _mm256_cmpeq_epi8(second, slash));
    ends |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(both))) << k;
  }
  return ends;
}

KELVANE_TARGET_AVX512 uint64_t PairEndsAtAvx512(const char* at) {
  const __m512i slash = _mm512_set1_epi8('/');
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), slash) &
         _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at - 3), slash);
}
#endif

// The header test's kernels of one level: of one piece, and of 64 bytes of
// a line run.
struct HeaderKernels {
  bool (*isHeaderLine)(const char* piece, std::size_t length);
  uint64_t (*pairEndsAt)(const char* at);
};

constexpr HeaderKernels kPlainHeaderKernels{&IsHeaderLinePlain, &PairEndsAtPlain};
constexpr HeaderKernels kHeaderKernels[] = {
#if KELVANE_X86_SIMD
    kPlainHeaderKernels,
    {&IsHeaderLineSse2, &PairEndsAtSse2},
    {&IsHeaderLineSse2, &PairEndsAtAvx2},
    {&IsHeaderLineSse2, &PairEndsAtAvx512},
#else
    kPlainHeaderKernels,
    kPlainHeaderKernels,
    kPlainHeaderKernels,
    kPlainHeaderKernels,
#endif
};

const HeaderKernels& HeaderKernelsFor(SimdLevel level) { return KernelsOfLevel(kHeaderKernels, level); }

using PairEndsFinder = uint64_t (*)(const char*);

// The offset of the first slash pair of bytes that ends (by its second
// slash) at from or after it and before end, or end when there is none.
// from is at least 3; no byte at or past end is read.
std::size_t NextPairEnd(PairEndsFinder pairEndsAt, const char* bytes, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; at += kPairSweep) {
    uint64_t ends = 0;
    if (end - at >= kPairSweep) {
      ends = pairEndsAt(bytes + at);
    } else {
      // The last bytes and the three before them, with bytes after them
      // that make no pair.
      char last[3 + kPairSweep];
      std::memcpy(last, bytes + at - 3, 3 + end - at);
      std::memset(last + 3 + (end - at), 'x', kPairSweep - (end - at));
      ends = pairEndsAt(last + 3);
    }
    if (ends != 0) return std::min(end, at + static_cast<std::size_t>(std::countr_zero(ends)));
  }
  return end;
}

// True when some row of the table holds one of the bytes.
bool SomeRowHoldsAnyOf(const KeywordTable& table, const char* bytes) {
  for (int32_t row = 0; row < table.count && row < kKeywordRows; ++row) {
    const std::size_t n = strnlen(table.rows[row], kKeywordRowSize);
    for (const char* b = bytes; *b != '\0'; ++b) {
      if (std::memchr(table.rows[row], *b, n) != nullptr) return true;
    }
  }
  return false;
}

// The header lines of a line run, in order, from one sweep of its bytes for
// slash pairs: a line is a header line when a pair ends at its fourth byte
// or later (a pair's second slash is never a line end's byte, so it ends
// within the content).
class HeaderLines {
 public:
  HeaderLines(const LineRun& run, PairEndsFinder pairEndsAt)
      : m_run(run), m_pairEndsAt(pairEndsAt), m_end(run.ContentEnd(run.count - 1)) {}

  // The first header line from line i on, or the run's count when none is.
  std::size_t NextFrom(std::size_t i) {
    for (;;) {
      if (i >= m_run.count) return m_run.count;
      const std::size_t start = m_run.Start(i);
      if (m_nextPair < start + 3) m_nextPair = NextPairEnd(m_pairEndsAt, m_run.bytes, start + 3, m_end);
      if (m_nextPair >= m_end) {
        AssertNoHeaderLine(i, m_run.count);
        return m_run.count;
      }
      const std::size_t from = i;
      while (m_run.lineEnds[i] <= m_nextPair) ++i;
      AssertNoHeaderLine(from, i);
      // A pair that begins in the line before belongs to neither.
      if (m_nextPair >= m_run.Start(i) + 3) {
        assert(IsHeaderLinePlain(m_run.bytes + m_run.Start(i), m_run.ContentEnd(i) - m_run.Start(i)));
        return i;
      }
    }
  }

 private:
  // What a Debug build checks: the plain header test agrees.
  void AssertNoHeaderLine([[maybe_unused]] std::size_t from, [[maybe_unused]] std::size_t to) const {
#ifndef NDEBUG
    for (std::size_t k = from; k < to; ++k) {
      assert(!IsHeaderLinePlain(m_run.bytes + m_run.Start(k), m_run.ContentEnd(k) - m_run.Start(k)));
    }
#endif
  }

  const LineRun& m_run;
  const PairEndsFinder m_pairEndsAt;
  const std::size_t m_end;     // the last line's content end
  std::size_t m_nextPair = 0;  // where the pair found last ends
};

// The record being collected and what is decided of it. Its first pieces
// are rows of the PendingRecord; the pieces after them (m_lines of them)
// may be lines that still lie in the input's line run, until the input reads
// on. Every piece is taken as if it had been read into the next row: the
// count of pieces, the header test, the record limit and the keyword flag
// are the same either way.
class RecordPass {
 public:
  RecordPass(CStdioFile& output, const KeywordMatcher& matcher, const HeaderKernels& headers, PendingRecord& record)
      : m_output(output), m_matcher(matcher), m_headers(headers), m_record(record) {
    m_record.count = 0;
  }

  // Takes the piece just read into the record's next row, seen up to
  // visible bytes. True when it is the piece past the record limit.
  bool TakeRow(std::size_t visible) {
    assert(m_lines == 0);
    const int32_t row = m_record.count;
    ++m_record.count;
    m_stopLine = m_linesEnded + 1;
    if (m_record.lengths[row] > 0 && m_record.rows[row][m_record.lengths[row] - 1] == '\n') ++m_linesEnded;
    if (m_record.count > kRecordLimit) return true;
    const char* const piece = m_record.rows[row];
    if (!m_headers.isHeaderLine(piece, visible)) {
      if (!m_holdsKeyword) m_holdsKeyword = PieceHoldsKeyword(m_matcher, piece, visible);
      return false;
    }
    // The header line in row p closes the record in rows 0 to p - 1.
    if (!m_holdsKeyword) WriteRows(row);
    m_holdsKeyword = PieceHoldsKeyword(m_matcher, piece, visible);
    if (row > 0) {
      std::memcpy(m_record.rows[0], piece, m_record.lengths[row] + 1);
      m_record.lengths[0] = m_record.lengths[row];
    }
    m_record.count = 1;
    return false;
  }

  // Takes the lines of run in turn as TakeRow would take their pieces, and
  // leaves them where they lie. True when one is the piece past the limit;
  // the lines after it go back to the input. The keyword search of a record's
  // lines waits until the record closes or the input reads on, and then
  // looks at all of them at once: no row holds a byte of a line end, so an
  // occurrence in the run lies within one line's content.
  bool TakeLines(CStdioFile& input, const LineRun& run) {
    assert(m_lines == 0);
    m_run = &run;
    m_firstLine = 0;
    m_searchFrom = 0;
    m_runFirstLine = m_linesEnded + 1;
    m_linesEnded += static_cast<int64_t>(run.count);
    HeaderLines headers(run, m_headers.pairEndsAt);
    for (std::size_t i = 0;;) {
      // Lines i to h - 1 are no header lines, and join the record as they
      // are, up to the piece past the limit.
      const std::size_t h = headers.NextFrom(i);
      const auto room = static_cast<std::size_t>(kRecordLimit - m_record.count);
      if (h - i > room) return StopAt(input, run, i + room);
      m_record.count += static_cast<int32_t>(h - i);
      m_lines += static_cast<int32_t>(h - i);
      if (h == run.count) return false;
      if (m_record.count == kRecordLimit) return StopAt(input, run, h);
      // The header line closes the record of the pieces before it.
      const std::size_t start = run.Start(h);
      SearchLinesUpTo(start);
      if (!m_holdsKeyword) WritePieces();
      m_record.count = 1;
      m_firstLine = h;
      m_lines = 1;
      m_holdsKeyword = false;
      m_searchFrom = start;
      i = h + 1;
    }
  }

  // Before the input reads on, and the run's bytes go: searches the lines of
  // the record that lie in the run, and copies their pieces into the rows.
  void KeepLines() {
    if (m_lines == 0) return;
    SearchLinesUpTo(m_run->ContentEnd(m_firstLine + m_lines - 1));
    int32_t row = m_record.count - m_lines;
    for (std::size_t i = m_firstLine; i < m_firstLine + m_lines; ++i, ++row) {
      m_record.lengths[row] = m_run->CopyPiece(i, m_record.rows[row]);
    }
    m_lines = 0;
  }

  // The number of the input's line that holds the piece past the limit,
  // once the pass stopped.
  int64_t StopLine() const { return m_stopLine; }

  // Writes every piece pending, untested: the last record, or the record
  // that the piece past the limit stopped, with that piece.
  void WritePieces() {
    WriteRows(m_record.count - m_lines);
    if (m_lines > 0) m_output.WriteLines(*m_run, m_firstLine, m_lines);
  }

 private:
  void WriteRows(int32_t count) {
    for (int32_t row = 0; row < count; ++row) m_output.WriteString(m_record.rows[row], m_record.lengths[row]);
  }

  // Line last of run is the piece past the limit: it joins the record, and
  // the lines after it go back to the input.
  bool StopAt(CStdioFile& input, const LineRun& run, std::size_t last) {
    m_stopLine = m_runFirstLine + static_cast<int64_t>(last);
    const auto taken = static_cast<int32_t>(last + 1 - (m_firstLine + static_cast<std::size_t>(m_lines)));
    m_record.count += taken;
    m_lines += taken;
    input.GiveBackLines(run, last + 1);
    return true;
  }

  // Searches the record's lines in the run from m_searchFrom up to offset
  // end, unless the record holds a keyword already.
  void SearchLinesUpTo(std::size_t end) {
    if (!m_holdsKeyword && end > m_searchFrom) {
      m_holdsKeyword = PieceHoldsKeyword(m_matcher, m_run->bytes + m_searchFrom, end - m_searchFrom);
    }
    m_searchFrom = end;
  }

  CStdioFile& m_output;
  const KeywordMatcher& m_matcher;
  const HeaderKernels& m_headers;
  PendingRecord& m_record;
  // Whether a keyword occurs in the pieces of the record taken so far. Once
  // it does, the later pieces need no search; a header line's own result
  // belongs to the record it begins.
  bool m_holdsKeyword = false;
  // The record's last m_lines pieces are lines m_firstLine on of m_run, of
  // which the bytes before m_searchFrom have been searched.
  const LineRun* m_run = nullptr;
  std::size_t m_firstLine = 0;
  int32_t m_lines = 0;
  std::size_t m_searchFrom = 0;
  // Lines of the input whose last piece was taken, the number of m_run's
  // first line, and of the line of the last piece taken alone or of the
  // piece past the limit.
  int64_t m_linesEnded = 0;
  int64_t m_runFirstLine = 0;
  int64_t m_stopLine = 0;
};

}  // namespace

bool IsHeaderLine(const char* piece, std::size_t length) {
  return HeaderKernelsFor(BaselineSimdLevel()).isHeaderLine(piece, length);
}

bool FilterRecords(CStdioFile& input, CStdioFile& output, const KeywordTable& table, PendingRecord& record,
                   SimdLevel level, int64_t* stopLine) {
  // Built once per pass, from the table as it stands now.
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(table, level);
  // Whole lines are taken where the input holds them unless a row holds a
  // byte of a line end, which only a piece read on its own shows as it is.
  const std::unique_ptr<LineRun> run(SomeRowHoldsAnyOf(table, LineRun::kLineEndBytes) ? nullptr : new LineRun);

  RecordPass pass(output, *matcher, HeaderKernelsFor(level), record);
  bool stopped = false;
  while (!stopped) {
    pass.KeepLines();
    if (run != nullptr && input.ReadLines(kInputPieceLimit, *run)) {
      stopped = pass.TakeLines(input, *run);
      continue;
    }
    // Any other piece is read straight into the next free row. The header
    // test and the keyword search see it up to its first NUL.
    const int32_t row = record.count;
    std::size_t visible = 0;
    if (input.ReadString(record.rows[row], kInputPieceLimit, &record.lengths[row], &visible) == nullptr) break;
    stopped = pass.TakeRow(visible);
  }
  if (stopped && stopLine != nullptr) *stopLine = pass.StopLine();
  pass.WritePieces();
  // A failed write of the pass is raised by the pass, before its outcome is
  // shown; only the last block, written as the output closes, comes after.
  output.WaitForWrites();
  return stopped;
}

}  // namespace kelvane
