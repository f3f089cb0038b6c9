#include "filter/record_filter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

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
// the first k to the one before end (end = length - kHeaderGap, the k with
// k + kHeaderGap inside).
bool SlashPairFrom(const char* piece, std::size_t k, std::size_t end) {
  for (; k < end; ++k) {
    if (piece[k] == kHeaderSlash && piece[k + kHeaderGap] == kHeaderSlash) return true;
  }
  return false;
}

bool IsHeaderLinePlain(const char* piece, std::size_t length) {
  return length > kHeaderGap && SlashPairFrom(piece, 0, length - kHeaderGap);
}

// The slash pairs that end among the 64 bytes at at, one bit each: bit k
// when at[k] and at[k - kHeaderGap] are both the slash. The kHeaderGap bytes
// before at are read.
constexpr std::size_t kPairSweep = 64;

uint64_t PairEndsAtPlain(const char* at) {
  uint64_t ends = 0;
  for (std::size_t k = 0; k < kPairSweep; ++k) {
    if (at[k] == kHeaderSlash &&
        at[static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(kHeaderGap)] == kHeaderSlash) {
      ends |= uint64_t{1} << k;
    }
  }
  return ends;
}

#if KELVANE_X86_SIMD
// Sixteen k at a time: the bytes at k and at k + kHeaderGap, each compared
// with the slash. The loads stay inside the piece: the last reads up to
// k + kHeaderGap + 15.
bool IsHeaderLineSse2(const char* piece, std::size_t length) {
  if (length < kHeaderGap + 16) return IsHeaderLinePlain(piece, length);
  const std::size_t pairs = length - kHeaderGap;
  const __m128i slash = _mm_set1_epi8(kHeaderSlash);
  const auto anyPairFrom = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at + kHeaderGap));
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
  const __m128i slash = _mm_set1_epi8(kHeaderSlash);
  for (std::size_t k = 0; k < kPairSweep; k += 16) {
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k - kHeaderGap));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(first, slash), _mm_cmpeq_epi8(second, slash));
    ends |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(both))) << k;
  }
  return ends;
}

KELVANE_TARGET_AVX2 uint64_t PairEndsAtAvx2(const char* at) {
  const __m256i slash = _mm256_set1_epi8(kHeaderSlash);
  uint64_t ends = 0;
  for (std::size_t k = 0; k < kPairSweep; k += 32) {
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k));
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k - kHeaderGap));
    const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(first, slash), _mm256_cmpeq_epi8(second, slash));
    ends |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(both))) << k;
  }
  return ends;
}

KELVANE_TARGET_AVX512 uint64_t PairEndsAtAvx512(const char* at) {
  const __m512i slash = _mm512_set1_epi8(kHeaderSlash);
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), slash) &
         _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at - kHeaderGap), slash);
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
// from is at least kHeaderGap; no byte at or past end is read.
std::size_t NextPairEnd(PairEndsFinder pairEndsAt, const char* bytes, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; at += kPairSweep) {
    uint64_t ends = 0;
    if (end - at >= kPairSweep) {
      ends = pairEndsAt(bytes + at);
    } else {
      // The last bytes and the kHeaderGap before them, with bytes after
      // them that make no pair.
      char last[kHeaderGap + kPairSweep];
      std::memcpy(last, bytes + at - kHeaderGap, kHeaderGap + end - at);
      std::memset(last + kHeaderGap + (end - at), 'x', kPairSweep - (end - at));
      ends = pairEndsAt(last + kHeaderGap);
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
      : m_run(run), m_pairEndsAt(pairEndsAt), m_end(run.ContentEnd(run.Count() - 1)) {}

  // The first header line from line i on, or the run's count when none is.
  std::size_t NextFrom(std::size_t i) {
    for (;;) {
      if (i >= m_run.Count()) return m_run.Count();
      const std::size_t start = m_run.Start(i);
      if (m_nextPair < start + kHeaderGap) {
        m_nextPair = NextPairEnd(m_pairEndsAt, m_run.Bytes(), start + kHeaderGap, m_end);
      }
      if (m_nextPair >= m_end) {
        AssertNoHeaderLine(i, m_run.Count());
        return m_run.Count();
      }
      const std::size_t from = i;
      while (m_run.LineEnd(i) <= m_nextPair) ++i;
      AssertNoHeaderLine(from, i);
      // A pair that begins in the line before belongs to neither.
      if (m_nextPair >= m_run.Start(i) + kHeaderGap) {
        assert(IsHeaderLinePlain(m_run.Bytes() + m_run.Start(i), m_run.ContentEnd(i) - m_run.Start(i)));
        return i;
      }
    }
  }

 private:
  // What a Debug build checks: the plain header test agrees.
  void AssertNoHeaderLine([[maybe_unused]] std::size_t from, [[maybe_unused]] std::size_t to) const {
#ifndef NDEBUG
    for (std::size_t k = from; k < to; ++k) {
      assert(!IsHeaderLinePlain(m_run.Bytes() + m_run.Start(k), m_run.ContentEnd(k) - m_run.Start(k)));
    }
#endif
  }

  const LineRun& m_run;
  const PairEndsFinder m_pairEndsAt;
  const std::size_t m_end;     // the last line's content end
  std::size_t m_nextPair = 0;  // where the pair found last ends
};

// Pieces that the pass takes in at once, and where they lie: the whole lines
// of a line run in the input's block, or one piece read on its own into the
// record's next row. The record rules see nothing else of them.
class Intake {
 public:
  virtual ~Intake() = default;
  Intake() = default;
  Intake(const Intake&) = delete;
  Intake& operator=(const Intake&) = delete;

  virtual std::size_t Count() const = 0;
  // How many of the input's lines end among the first count pieces: a piece
  // ends its line when it ends LF.
  virtual std::size_t LinesEndedIn(std::size_t count) const = 0;
  // The first header line from piece i on, or Count() when none is; asked
  // with i rising.
  virtual std::size_t NextHeaderFrom(std::size_t i) = 0;
  // Whether a keyword occurs in pieces from to to - 1, each seen up to its
  // first NUL.
  virtual bool HoldsKeyword(const KeywordMatcher& matcher, std::size_t from, std::size_t to) const = 0;
  // Writes pieces from to to - 1, as WriteString of each would.
  virtual void Write(CStdioFile& output, std::size_t from, std::size_t to) const = 0;
  // Copies pieces from to to - 1 into the rows from row on.
  virtual void Keep(PendingRecord& record, int32_t row, std::size_t from, std::size_t to) const = 0;
};

// The lines of a line run. No keyword row holds a byte of a line end (or
// the run is not taken), so an occurrence in the bytes of several lines lies
// within one line's content.
class LineIntake : public Intake {
 public:
  LineIntake(const LineRun& run, const HeaderKernels& headers) : m_run(run), m_headers(run, headers.pairEndsAt) {}

  std::size_t Count() const override { return m_run.Count(); }
  std::size_t LinesEndedIn(std::size_t count) const override { return count; }
  std::size_t NextHeaderFrom(std::size_t i) override { return m_headers.NextFrom(i); }
  bool HoldsKeyword(const KeywordMatcher& matcher, std::size_t from, std::size_t to) const override {
    const std::size_t start = m_run.Start(from);
    return PieceHoldsKeyword(matcher, m_run.Bytes() + start, m_run.ContentEnd(to - 1) - start);
  }
  void Write(CStdioFile& output, std::size_t from, std::size_t to) const override {
    output.WriteLines(m_run, from, to - from);
  }
  void Keep(PendingRecord& record, int32_t row, std::size_t from, std::size_t to) const override {
    for (std::size_t i = from; i < to; ++i, ++row) record.lengths[row] = m_run.CopyPiece(i, record.rows[row]);
  }

 private:
  const LineRun& m_run;
  HeaderLines m_headers;
};

// A piece read on its own into row m_row, seen up to visible bytes.
class RowIntake : public Intake {
 public:
  RowIntake(const PendingRecord& record, int32_t row, std::size_t visible, const HeaderKernels& headers)
      : m_piece(record.rows[row]),
        m_length(record.lengths[row]),
        m_row(row),
        m_visible(visible),
        m_isHeaderLine(headers.isHeaderLine) {}

  std::size_t Count() const override { return 1; }
  std::size_t LinesEndedIn(std::size_t count) const override {
    return count > 0 && m_length > 0 && m_piece[m_length - 1] == '\n' ? 1 : 0;
  }
  std::size_t NextHeaderFrom(std::size_t i) override { return i == 0 && m_isHeaderLine(m_piece, m_visible) ? 0 : 1; }
  bool HoldsKeyword(const KeywordMatcher& matcher, std::size_t /*from*/, std::size_t /*to*/) const override {
    return PieceHoldsKeyword(matcher, m_piece, m_visible);
  }
  void Write(CStdioFile& output, std::size_t /*from*/, std::size_t /*to*/) const override {
    output.WriteString(m_piece, m_length);
  }
  void Keep(PendingRecord& record, int32_t row, std::size_t /*from*/, std::size_t /*to*/) const override {
    if (row == m_row) return;
    std::memcpy(record.rows[row], m_piece, m_length + 1);
    record.lengths[row] = m_length;
  }

 private:
  const char* m_piece;
  std::size_t m_length;
  int32_t m_row;
  std::size_t m_visible;
  bool (*m_isHeaderLine)(const char* piece, std::size_t length);
};

// The record being collected and what is decided of it: the record rules,
// whatever the intake. The record's first pieces are rows of the
// PendingRecord; the pieces after them (m_lines of them) may still lie in
// the intake, until the input reads on. Every piece is taken as if it had
// been read into the next row: the count of pieces, the header test, the
// record limit and the keyword flag are the same either way.
class RecordPass {
 public:
  RecordPass(CStdioFile& output, const KeywordMatcher& matcher, PendingRecord& record)
      : m_output(output), m_matcher(matcher), m_record(record) {
    m_record.count = 0;
  }

  // Takes the pieces of in, in turn, and leaves them where they lie; gives
  // how many it took. stopped is set when the last one taken is the piece
  // past the record limit, which the pieces after it do not follow. The
  // keyword search of a record's pieces waits until the record closes or
  // the input reads on, and then looks at all of them at once.
  std::size_t Take(Intake& in, bool& stopped) {
    assert(m_lines == 0);
    m_in = &in;
    m_firstPiece = 0;
    m_searchFrom = 0;
    for (std::size_t i = 0;;) {
      // Pieces i to h - 1 are no header lines, and join the record as they
      // are, up to the piece past the limit.
      const std::size_t h = in.NextHeaderFrom(i);
      const auto room = static_cast<std::size_t>(kRecordLimit - m_record.count);
      if (h - i > room) return StopAt(i + room, stopped);
      m_record.count += static_cast<int32_t>(h - i);
      m_lines += static_cast<int32_t>(h - i);
      if (h == in.Count()) {
        m_linesEnded += static_cast<int64_t>(in.LinesEndedIn(h));
        return h;
      }
      // The limit comes before the header test: a header line can be the
      // piece past it.
      if (m_record.count == kRecordLimit) return StopAt(h, stopped);
      // The header line closes the record of the pieces before it, and
      // begins the next, whose keyword flag starts clear.
      SearchUpTo(h);
      if (!m_holdsKeyword) WritePieces();
      m_record.count = 1;
      m_firstPiece = h;
      m_lines = 1;
      m_holdsKeyword = false;
      m_searchFrom = h;
      i = h + 1;
    }
  }

  // Before the input reads on, and the intake's bytes go: searches the
  // record's pieces that lie in it, and copies them into the rows.
  void KeepPieces() {
    if (m_lines == 0) return;
    const std::size_t end = m_firstPiece + static_cast<std::size_t>(m_lines);
    SearchUpTo(end);
    m_in->Keep(m_record, m_record.count - m_lines, m_firstPiece, end);
    m_lines = 0;
  }

  // The number of the input's line that holds the piece past the limit,
  // once the pass stopped.
  int64_t StopLine() const { return m_stopLine; }

  // Writes every piece pending, untested: the last record, or the record
  // that the piece past the limit stopped, with that piece.
  void WritePieces() {
    const int32_t rows = m_record.count - m_lines;
    for (int32_t row = 0; row < rows; ++row) m_output.WriteString(m_record.rows[row], m_record.lengths[row]);
    if (m_lines > 0) m_in->Write(m_output, m_firstPiece, m_firstPiece + static_cast<std::size_t>(m_lines));
  }

 private:
  // Piece last of the intake is the piece past the limit: it joins the
  // record, and the pass takes no more.
  std::size_t StopAt(std::size_t last, bool& stopped) {
    m_stopLine = m_linesEnded + static_cast<int64_t>(m_in->LinesEndedIn(last)) + 1;
    const auto taken = static_cast<int32_t>(last + 1 - (m_firstPiece + static_cast<std::size_t>(m_lines)));
    m_record.count += taken;
    m_lines += taken;
    stopped = true;
    return last + 1;
  }

  // Searches the record's pieces in the intake from m_searchFrom up to
  // piece end, unless the record holds a keyword already.
  void SearchUpTo(std::size_t end) {
    if (!m_holdsKeyword && end > m_searchFrom) m_holdsKeyword = m_in->HoldsKeyword(m_matcher, m_searchFrom, end);
    m_searchFrom = end;
  }

  CStdioFile& m_output;
  const KeywordMatcher& m_matcher;
  PendingRecord& m_record;
  // Whether a keyword occurs in the pieces of the record taken so far. Once
  // it does, the later pieces need no search; a header line's own result
  // belongs to the record it begins.
  bool m_holdsKeyword = false;
  // The record's last m_lines pieces are pieces m_firstPiece on of m_in, of
  // which those before m_searchFrom have been searched.
  Intake* m_in = nullptr;
  std::size_t m_firstPiece = 0;
  int32_t m_lines = 0;
  std::size_t m_searchFrom = 0;
  // Lines of the input whose last piece was taken, and the number of the
  // line that holds the piece past the limit.
  int64_t m_linesEnded = 0;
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

  const HeaderKernels& headers = HeaderKernelsFor(level);
  RecordPass pass(output, *matcher, record);
  // The intakes whose pieces the pass may still hold, made anew in place
  // for each read: nothing is allocated per piece.
  std::optional<LineIntake> lines;
  std::optional<RowIntake> piece;
  bool stopped = false;
  while (!stopped) {
    pass.KeepPieces();
    if (run != nullptr && input.PeekLines(kInputPieceLimit, *run)) {
      input.ConsumeLines(*run, pass.Take(lines.emplace(*run, headers), stopped));
      continue;
    }
    // Any other piece is read straight into the next free row. The header
    // test and the keyword search see it up to its first NUL.
    const int32_t row = record.count;
    std::size_t visible = 0;
    if (input.ReadString(record.rows[row], kInputPieceLimit, &record.lengths[row], &visible) == nullptr) break;
    pass.Take(piece.emplace(record, row, visible, headers), stopped);
  }
  if (stopped && stopLine != nullptr) *stopLine = pass.StopLine();
  pass.WritePieces();
  // A failed write of the pass is raised by the pass, before its outcome is
  // shown; only the last block, written as the output closes, comes after.
  output.WaitForWrites();
  return stopped;
}

}  // namespace kelvane
