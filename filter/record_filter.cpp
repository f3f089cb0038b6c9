#include "filter/record_filter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
#include <emmintrin.h>
#endif

#include "filter/keyword_matcher.h"
#include "platform/stdio_file.h"

namespace kelvane {

bool IsHeaderLine(const char* piece, std::size_t length) {
  if (length < 4) return false;
  const std::size_t pairs = length - 3;  // the k with k + 3 inside
  std::size_t k = 0;
#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
  // Sixteen k at a time: the bytes at k and at k + 3, each compared with
  // '/'. The loads stay inside the piece: the last reads up to k + 18.
  if (pairs >= 16) {
    const __m128i slash = _mm_set1_epi8('/');
    const auto anyPairFrom = [&](std::size_t at) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + at + 3));
      return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, slash), _mm_cmpeq_epi8(b, slash))) != 0;
    };
    for (; k + 16 <= pairs; k += 16) {
      if (anyPairFrom(k)) return true;
    }
    // The k left over are the last of a block that ends with the piece.
    return k < pairs && anyPairFrom(pairs - 16);
  }
#endif
  for (; k < pairs; ++k) {
    if (piece[k] == '/' && piece[k + 3] == '/') return true;
  }
  return false;
}

namespace {

void WriteRows(CStdioFile& output, const PendingRecord& record, int32_t count) {
  for (int32_t row = 0; row < count; ++row) output.WriteString(record.rows[row], record.lengths[row]);
}

// True when some row of the table holds the byte c. Only when no row holds a
// LF is a line looked at without its line end: a row without a LF occurs in
// a line and its LF only if it occurs in the line alone. Only when no row
// holds a CR either are runs of lines searched at once (see TakeLines).
bool SomeRowHolds(const KeywordTable& table, char c) {
  for (int32_t row = 0; row < table.count && row < kKeywordRows; ++row) {
    if (std::memchr(table.rows[row], c, strnlen(table.rows[row], kKeywordRowSize)) != nullptr) return true;
  }
  return false;
}

// The pending pieces that still lie in the input's read block, as
// ReadCrLfLine gave them: the last count pieces of the record, whose rows
// hold only their lengths. Their bytes run on from start, each line with its
// CR LF, bytes in all.
struct HeldLines {
  const char* start = nullptr;
  int32_t count = 0;
  std::size_t bytes = 0;
};

// Copies the held lines into their rows as ReadString would have read them,
// before the input reads on and the block they lie in is given back.
void CopyHeldLines(PendingRecord& record, HeldLines& held) {
  const char* from = held.start;
  for (int32_t row = record.count - held.count; row < record.count; ++row) {
    const std::size_t length = record.lengths[row];  // the content and its LF
    std::memcpy(record.rows[row], from, length - 1);
    record.rows[row][length - 1] = '\n';
    record.rows[row][length] = '\0';
    from += length + 1;
  }
  held = HeldLines{};
}

// Writes the first count pieces of the record: its rows, then what of them
// is held, as the file held it.
void WritePieces(CStdioFile& output, const PendingRecord& record, const HeldLines& held, int32_t count) {
  const int32_t rows = record.count - held.count;
  WriteRows(output, record, std::min(rows, count));
  if (count <= rows) return;
  std::size_t bytes = held.bytes;
  for (int32_t row = count; row < record.count; ++row) bytes -= record.lengths[row] + 1;
  output.WriteAsRead(held.start, bytes);
}

// The bytes of the sweep below that a line's end or a slash pair shows in,
// one bit per byte of 64.
struct ChunkBits {
  uint64_t stops;    // LF, NUL and Ctrl-Z: where ReadCrLfLine stops looking
  uint64_t slashes;  // '/'
};

constexpr std::size_t kChunk = 64;

// The bits of the kChunk bytes at bytes.
ChunkBits SweepChunk(const char* bytes) {
  ChunkBits bits{0, 0};
#if defined(__SSE2__) && !defined(KELVANE_NO_SIMD)
  // LF and Ctrl-Z differ in one bit only, so one compare finds both.
  const __m128i bit4 = _mm_set1_epi8(0x10);
  const __m128i ctrlZ = _mm_set1_epi8(0x1A);
  const __m128i zero = _mm_setzero_si128();
  const __m128i slash = _mm_set1_epi8('/');
  for (std::size_t at = 0; at < kChunk; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, bit4), ctrlZ), _mm_cmpeq_epi8(v, zero));
    bits.stops |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(stop))) << at;
    bits.slashes |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, slash)))) << at;
  }
#else
  for (std::size_t at = 0; at < kChunk; ++at) {
    const char c = bytes[at];
    if (c == '\n' || c == '\0' || c == 0x1A) bits.stops |= uint64_t{1} << at;
    if (c == '/') bits.slashes |= uint64_t{1} << at;
  }
#endif
  return bits;
}

// The part of the pass that takes the whole CR LF lines at the start of the
// input's unread bytes, a run of them at a time. Each line is the piece the
// loop of FilterRecords would take from ReadCrLfLine, and the record changes
// as the loop would change it, but the bytes are swept once for the line
// ends and the header lines' slash pairs together, and the keyword search
// looks at all the lines of a record that lie in the block at once.
//
// That search is the one of each line's own piece, when no row of the table
// holds a CR or a LF: every byte the run holds beyond the lines' contents is
// a line's CR LF, so an occurrence of such a row in the run lies within one
// line's content, and so in that line's piece; the piece's last byte, its
// LF, is part of no occurrence either.
class LineTaker {
 public:
  LineTaker(CStdioFile& output, const KeywordMatcher& matcher, PendingRecord& record, HeldLines& held,
            bool& holdsKeyword)
      : m_output(output), m_matcher(matcher), m_record(record), m_held(held), m_holdsKeyword(holdsKeyword) {}

  // What the next piece is once Take has taken what it could.
  enum class Next {
    kCutByBlockEnd,  // a piece of which the block holds only a part, or nothing: the end
    kNotALine,       // a piece that ReadCrLfLine does not give either
    kPastTheLimit,   // a line ReadCrLfLine gives, but the piece past kRecordLimit
  };
  struct Taken {
    bool any;  // lines were taken
    Next next;
  };

  // Takes lines from the input until the first one that ReadCrLfLine would
  // not give (one cut by the block's end, a line ending LF alone, one
  // holding NUL or Ctrl-Z, one too long for a piece), or one that would be
  // the piece past kRecordLimit: those are left for the loop. The record's
  // keyword flag then covers every line taken.
  Taken Take(CStdioFile& input) {
    std::size_t count = 0;
    m_bytes = input.UnreadBytes(&count);
    m_scanFrom = 0;
    m_runFrom = 0;
    m_next = Next::kCutByBlockEnd;
    const std::size_t taken = Sweep(count);
    SearchUpTo(taken);
    input.SkipUnread(taken);
    return {taken > 0, m_next};
  }

 private:
  // Takes the lines, and gives the offset of the first one left of the
  // count bytes.
  [[gnu::noinline]] std::size_t Sweep(std::size_t count) {
    const char* const bytes = m_bytes;
    std::size_t* const lengths = m_record.lengths;
    int32_t rows = m_record.count;
    std::size_t lineStart = 0;
    uint64_t slashesBefore = 0;  // the slashes of the chunk before
    bool paired = false;         // the line being swept has a pair in a chunk before
    char last[kChunk];
    for (std::size_t c = 0; c < count; c += kChunk) {
      const char* chunk = bytes + c;
      if (count - c < kChunk) {
        // The last bytes, with bytes that are neither a stop nor a slash
        // after them; the line they end in does not end in the block.
        std::memcpy(last, chunk, count - c);
        std::memset(last + (count - c), 'x', kChunk - (count - c));
        chunk = last;
      }
      const ChunkBits bits = SweepChunk(chunk);
      // Each pair of slashes three bytes apart, by its second slash. Lines
      // are taken only after a CR LF, so a pair ends at a line's first byte
      // only when it has its first slash in the line before; it belongs to
      // no line. At the line's second and third byte, no pair can end.
      uint64_t pairs = bits.slashes & (bits.slashes << 3 | slashesBefore >> 61);
      slashesBefore = bits.slashes;
      if (lineStart == c) pairs &= ~uint64_t{1};
      // Where the first pair left ends; a line whose LF comes after it is a
      // header line. A line with a pair in a chunk before counts as having
      // one at its start.
      const auto firstPair = [&] {
        return pairs != 0 ? c + static_cast<std::size_t>(std::countr_zero(pairs)) : static_cast<std::size_t>(-1);
      };
      std::size_t nextPair = paired ? lineStart : firstPair();
      for (uint64_t stops = bits.stops; stops != 0; stops &= stops - 1) {
        const auto b = static_cast<unsigned>(std::countr_zero(stops));
        const std::size_t end = c + b;
        // The content, before the CR; the length test also turns away a
        // LF at the line's first byte.
        const std::size_t content = end - lineStart - 1;
        if (content > kInputPieceLimit - 2 || bytes[end] != '\n' || bytes[end - 1] != '\r') {
          m_next = Next::kNotALine;
          EndRun(lineStart, rows);
          return lineStart;
        }
        if (rows == kRecordLimit) {
          m_next = Next::kPastTheLimit;
          EndRun(lineStart, rows);
          return lineStart;
        }
        if (nextPair <= end + 1) {
          // A pair that ends before the line's LF (so before its CR) lies
          // in its content, which is what IsHeaderLine sees; one that ends
          // at the next line's first byte belongs to neither. Both go.
          const bool header = nextPair < end;
          pairs &= ~((uint64_t{4} << b) - 1);
          nextPair = firstPair();
          if (header) {
            EndRun(lineStart, rows);
            Header(lineStart, content);
            rows = 1;
            lineStart = end + 1;
            continue;
          }
        }
        lengths[rows] = content + 1;
        ++rows;
        lineStart = end + 1;
      }
      // What pair is left belongs to the line not yet ended.
      paired = nextPair != static_cast<std::size_t>(-1);
      // A line that has not ended within a piece's length goes to the loop.
      if (c + kChunk - lineStart >= kInputPieceLimit) {
        m_next = Next::kNotALine;
        break;
      }
    }
    EndRun(lineStart, rows);
    return lineStart;
  }

  // Adds the lines taken since m_runFrom, up to offset end, to the record
  // as held lines; rows is the record's count with them.
  void EndRun(std::size_t end, int32_t rows) {
    if (end == m_runFrom) return;
    if (m_held.count == 0) m_held.start = m_bytes + m_runFrom;
    m_held.count += rows - m_record.count;
    m_held.bytes += end - m_runFrom;
    m_record.count = rows;
    m_runFrom = end;
  }

  // The header line at offset start, of content bytes and its CR LF, closes
  // the record in the rows before it and begins the next.
  [[gnu::noinline]] void Header(std::size_t start, std::size_t content) {
    PendingRecord& record = m_record;
    SearchUpTo(start);
    if (!m_holdsKeyword) WritePieces(m_output, record, m_held, record.count);
    m_held = HeldLines{m_bytes + start, 1, content + 2};
    record.lengths[0] = content + 1;
    record.count = 1;
    m_holdsKeyword = false;
    m_scanFrom = start;
    m_runFrom = start + content + 2;
  }

  // Searches the lines taken from m_scanFrom up to offset end, unless the
  // record holds a keyword already.
  void SearchUpTo(std::size_t end) {
    if (!m_holdsKeyword && end > m_scanFrom) {
      m_holdsKeyword = PieceHoldsKeyword(m_matcher, m_bytes + m_scanFrom, end - m_scanFrom);
    }
    m_scanFrom = end;
  }

  CStdioFile& m_output;
  const KeywordMatcher& m_matcher;
  PendingRecord& m_record;
  HeldLines& m_held;
  bool& m_holdsKeyword;
  const char* m_bytes = nullptr;  // the input's unread bytes
  std::size_t m_scanFrom = 0;     // the first byte of the lines taken and not searched
  std::size_t m_runFrom = 0;      // the first byte of the lines taken and not yet in the record
  Next m_next = Next::kCutByBlockEnd;
};

}  // namespace

bool FilterRecords(CStdioFile& input, CStdioFile& output, const KeywordTable& table, PendingRecord& record) {
  // Built once per pass, from the table as it stands now. Left
  // uninitialised: the build sets what its way of searching reads, and the
  // pair tables, a few hundred KiB, cost neither time nor memory when a few
  // keywords need none of them.
  const std::unique_ptr<KeywordMatcher> matcher(new KeywordMatcher);
  BuildKeywordMatcher(*matcher, table);
  // A line that ends CR LF is looked at where the input holds it, without
  // its line end, which neither test needs: the byte before the LF is no
  // '/' either way, and no row holds a LF. A kept record of such lines is
  // written out as it was read, which is what writing its pieces would give.
  const bool linesInPlace = !SomeRowHolds(table, '\n');
  // Where no row holds a CR either, runs of such lines are taken at once.
  const bool runsInPlace = linesInPlace && !SomeRowHolds(table, '\r');

  record.count = 0;
  HeldLines held;
  bool stopped = false;
  // Whether a keyword has been found in the rows of the record being
  // collected. Each piece is scanned once, as it arrives; a header line's
  // result belongs to the record it begins, not to the one it closes. Once
  // the record holds a keyword its later pieces need no scan.
  bool holdsKeyword = false;
  LineTaker taker(output, *matcher, record, held, holdsKeyword);
  // A file of lines that end LF alone would have each of its lines tried in
  // vain; after each such try in a row, twice as many pieces (up to 63) are
  // read without one. The pieces are the same either way.
  int32_t misses = 0;
  int32_t wait = 0;
  for (;;) {
    // Whether the next piece may be a line ReadCrLfLine gives.
    bool inPlace = linesInPlace;
    if (runsInPlace && wait > 0) {
      --wait;
      inPlace = false;
    } else if (runsInPlace) {
      const LineTaker::Taken taken = taker.Take(input);
      inPlace = taken.next == LineTaker::Next::kPastTheLimit;
      if (taken.any) {
        misses = 0;
      } else if (taken.next == LineTaker::Next::kNotALine) {
        wait = (1 << std::min(misses, 6)) - 1;
        ++misses;
      }
    }
    const int32_t row = record.count;
    const char* piece = nullptr;
    // The header test and the keyword search see the piece up to its first
    // NUL; the read tells where that is.
    std::size_t visible = 0;
    std::size_t content = 0;
    const char* const line = inPlace ? input.ReadCrLfLine(kInputPieceLimit, &content) : nullptr;
    if (line != nullptr) {
      if (held.count == 0) held.start = line;
      ++held.count;
      held.bytes += content + 2;
      record.lengths[row] = content + 1;
      piece = line;
      visible = content;
    } else {
      // Any other piece is read straight into the next free row.
      if (held.count > 0) CopyHeldLines(record, held);
      piece = record.rows[row];
      if (input.ReadString(record.rows[row], kInputPieceLimit, &record.lengths[row], &visible) == nullptr) break;
    }
    ++record.count;
    if (record.count > kRecordLimit) {
      stopped = true;
      break;
    }
    if (!IsHeaderLine(piece, visible)) {
      if (!holdsKeyword) holdsKeyword = PieceHoldsKeyword(*matcher, piece, visible);
      continue;
    }

    // The header line in row p closes the record in rows 0 to p - 1.
    const int32_t p = row;
    if (!holdsKeyword) WritePieces(output, record, held, p);
    holdsKeyword = PieceHoldsKeyword(*matcher, piece, visible);
    if (line != nullptr) {
      held = HeldLines{line, 1, content + 2};
      record.lengths[0] = record.lengths[p];
    } else if (p > 0) {
      std::memcpy(record.rows[0], record.rows[p], record.lengths[p] + 1);
      record.lengths[0] = record.lengths[p];
    }
    record.count = 1;
  }
  WritePieces(output, record, held, record.count);
  // A failed write of the pass is raised by the pass, before its outcome is
  // shown; only the last block, written as the output closes, comes after.
  output.WaitForWrites();
  return stopped;
}

}  // namespace kelvane
