// The record pass's rules, in one place for every pass: the pieces, header
// lines, records and record limit of FilterRecords (filter/record_filter.h),
// whatever decides a record. A judge tells whether a keyword occurs in the
// pieces and what becomes of a closed record; the plain pass's judge keeps
// every record in which none does, the options' judge (filter/ng/ng_pass.cpp)
// also counts, follows replies and keeps what it leaves out.
//
// The input shows the pass the whole lines of its read block a run at a
// time (PeekLines), and the pass takes them where they lie, as far as it
// goes (ConsumeLines); every other piece is read with ReadString into the
// record's next row. Either way a piece is taken as if it had been read
// into the next row: the count of pieces, the header test, the record limit
// and what is written are the same.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "filter/header_lines.h"
#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "filter/record_filter.h"
#include "filter/record_verdict.h"
#include "platform/simd_level.h"
#include "platform/stdio_file.h"

namespace kelvane {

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
  // The bytes of pieces from to to - 1 as the keyword search sees them: one
  // piece up to its first NUL, or the lines from the first's start to the
  // last one's content end. No keyword row holds a line end's byte where
  // lines are taken, so an occurrence there lies within one line.
  virtual std::string_view Span(std::size_t from, std::size_t to) const = 0;
  // Piece i as a piece read on its own holds it, up to its first NUL; a
  // line's LF may be left off (so may a CR before it, which a piece read
  // on its own leaves out of a CR LF): nothing that tests a piece looks at
  // its line end.
  virtual std::string_view Piece(std::size_t i) const = 0;
  // Writes pieces from to to - 1, as WriteString of each would.
  virtual void Write(CStdioFile& file, std::size_t from, std::size_t to) const = 0;
  // Copies pieces from to to - 1 into the rows from row on.
  virtual void Keep(PendingRecord& record, int32_t row, std::size_t from, std::size_t to) const = 0;
};

// The lines of a line run.
class LineIntake : public Intake {
 public:
  LineIntake(const LineRun& run, const HeaderKernels& headers) : m_run(run), m_headers(run, headers.pairEndsAt) {}

  std::size_t Count() const override { return m_run.Count(); }
  std::size_t LinesEndedIn(std::size_t count) const override { return count; }
  std::size_t NextHeaderFrom(std::size_t i) override { return m_headers.NextFrom(i); }
  std::string_view Span(std::size_t from, std::size_t to) const override {
    const std::size_t start = m_run.Start(from);
    return {m_run.Bytes() + start, m_run.ContentEnd(to - 1) - start};
  }
  std::string_view Piece(std::size_t i) const override {
    return {m_run.Bytes() + m_run.Start(i), m_run.ContentEnd(i) - m_run.Start(i)};
  }
  void Write(CStdioFile& file, std::size_t from, std::size_t to) const override {
    file.WriteLines(m_run, from, to - from);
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
  std::string_view Span(std::size_t /*from*/, std::size_t /*to*/) const override { return {m_piece, m_visible}; }
  std::string_view Piece(std::size_t /*i*/) const override { return {m_piece, m_visible}; }
  void Write(CStdioFile& file, std::size_t /*from*/, std::size_t /*to*/) const override {
    file.WriteString(m_piece, m_length);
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

// Row r of record up to its first NUL, as the keyword search sees it.
inline std::string_view RowPiece(const PendingRecord& record, int32_t r) {
  return {record.rows[r], strnlen(record.rows[r], record.lengths[r])};
}

// A closed record's pieces, as a judge may read them: its first rows rows
// of the PendingRecord, then pieces first to first + lines - 1 of the
// intake. Its header line is its first piece, unless it is the record of the
// pieces before the input's first header line.
struct RecordPieces {
  const PendingRecord& record;
  int32_t rows;
  const Intake* in;
  std::size_t first;
  std::size_t lines;
  bool hasHeader;

  // Row r up to its first NUL.
  std::string_view Row(int32_t r) const { return RowPiece(record, r); }
};

// A judge has:
//   static constexpr bool kSearchesInBlock: whether the pieces of a line
//     run are searched there before the input reads on (and so are never
//     searched again as rows), or only when their record closes;
//   bool HoldsIn(const Intake& in, size_t from, size_t to, int64_t line):
//     whether a keyword occurs in those pieces, piece from being on the
//     input's line line (from 1);
//   bool HoldsInRow(std::string_view piece, int64_t line): the same of a
//     row, up to its first NUL;
//   RecordVerdict Decide(const RecordPieces& pieces, bool holdsKeyword);
//   CStdioFile* Removed(): where the records left out go, or null;
//   void Last(int32_t pieces): the last record, or the stopped one, of that
//     many pieces, written untested.
//
// The record being collected and what is decided of it: the record rules,
// whatever the intake. The record's first pieces are rows of the
// PendingRecord; the pieces after them (m_lines of them) may still lie in
// the intake, until the input reads on.
template <typename Judge>
class RecordPass {
 public:
  RecordPass(CStdioFile& output, Judge& judge, PendingRecord& record)
      : m_output(output), m_judge(judge), m_record(record) {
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
      // The header line closes the record of the pieces before it (none
      // when the input begins with it), and begins the next, whose keyword
      // flag starts clear.
      if (m_record.count > 0) CloseRecord(h);
      m_record.count = 1;
      m_firstPiece = h;
      m_lines = 1;
      m_holdsKeyword = false;
      m_searchFrom = h;
      m_searchedRows = 0;
      m_hasHeader = true;
      m_firstLine = LineOf(h);
      i = h + 1;
    }
  }

  // Before the input reads on, and the intake's bytes go: searches the
  // record's pieces that lie in it where the judge searches there, and
  // copies them into the rows.
  void KeepPieces() {
    if (m_lines == 0) return;
    const std::size_t end = m_firstPiece + static_cast<std::size_t>(m_lines);
    if constexpr (Judge::kSearchesInBlock) {
      SearchUpTo(end);
      m_searchedRows = m_record.count;
    }
    m_in->Keep(m_record, m_record.count - m_lines, m_firstPiece, end);
    m_lines = 0;
  }

  // The number of the input's line that holds the piece past the limit,
  // once the pass stopped.
  int64_t StopLine() const { return m_stopLine; }

  // Writes every piece pending, untested: the last record, or the record
  // that the piece past the limit stopped, with that piece.
  void Finish() {
    m_judge.Last(m_record.count);
    WritePieces(m_output);
  }

 private:
  // Writes the record's pieces to file.
  void WritePieces(CStdioFile& file) const {
    const int32_t rows = m_record.count - m_lines;
    for (int32_t row = 0; row < rows; ++row) file.WriteString(m_record.rows[row], m_record.lengths[row]);
    if (m_lines > 0) m_in->Write(file, m_firstPiece, m_firstPiece + static_cast<std::size_t>(m_lines));
  }

  // The input's line (from 1) of piece i of the intake being taken.
  int64_t LineOf(std::size_t i) const { return m_linesEnded + static_cast<int64_t>(m_in->LinesEndedIn(i)) + 1; }

  // The header line at piece h closes the record of the pieces before it.
  void CloseRecord(std::size_t h) {
    if constexpr (!Judge::kSearchesInBlock) SearchRows();
    SearchUpTo(h);
    const RecordPieces pieces{m_record,     m_record.count - m_lines,          m_in,
                              m_firstPiece, static_cast<std::size_t>(m_lines), m_hasHeader};
    const RecordVerdict verdict = m_judge.Decide(pieces, m_holdsKeyword);
    if (verdict == RecordVerdict::kKept) {
      WritePieces(m_output);
    } else if (CStdioFile* removed = m_judge.Removed(); removed != nullptr) {
      WritePieces(*removed);
    }
  }

  // Piece last of the intake is the piece past the limit: it joins the
  // record, and the pass takes no more.
  std::size_t StopAt(std::size_t last, bool& stopped) {
    m_stopLine = LineOf(last);
    const auto taken = static_cast<int32_t>(last + 1 - (m_firstPiece + static_cast<std::size_t>(m_lines)));
    m_record.count += taken;
    m_lines += taken;
    stopped = true;
    return last + 1;
  }

  // Searches the record's pieces in the intake from m_searchFrom up to
  // piece end, unless the record holds a keyword already.
  void SearchUpTo(std::size_t end) {
    if (!m_holdsKeyword && end > m_searchFrom) {
      m_holdsKeyword = m_judge.HoldsIn(*m_in, m_searchFrom, end, LineOf(m_searchFrom));
    }
    m_searchFrom = end;
  }

  // Searches the rows not searched yet, each on its own, with the line of
  // each: the record's first piece is on line m_firstLine, and each row
  // that ends LF ends its line.
  void SearchRows() {
    const int32_t rows = m_record.count - m_lines;
    int64_t line = m_firstLine;
    for (int32_t r = 0; r < rows; ++r) {
      if (r >= m_searchedRows && !m_holdsKeyword) {
        m_holdsKeyword = m_judge.HoldsInRow(RowPiece(m_record, r), line);
      }
      const std::size_t length = m_record.lengths[r];
      if (length > 0 && m_record.rows[r][length - 1] == '\n') ++line;
    }
    m_searchedRows = rows;
  }

  CStdioFile& m_output;
  Judge& m_judge;
  PendingRecord& m_record;
  // Whether a keyword occurs in the pieces of the record searched so far.
  // Once it does, the later pieces need no search; a header line's own
  // result belongs to the record it begins.
  bool m_holdsKeyword = false;
  // Whether the record began with a header line; the line of its first
  // piece; its rows searched so far.
  bool m_hasHeader = false;
  int64_t m_firstLine = 1;
  int32_t m_searchedRows = 0;
  // The record's last m_lines pieces are pieces m_firstPiece on of m_in, of
  // which those before m_searchFrom have been searched.
  Intake* m_in = nullptr;
  std::size_t m_firstPiece = 0;
  int32_t m_lines = 0;
  std::size_t m_searchFrom = 0;
  // Lines of the input whose last piece was taken before the intake being
  // taken, and the number of the line that holds the piece past the limit.
  int64_t m_linesEnded = 0;
  int64_t m_stopLine = 0;
};

// True when some row of the table holds one of the bytes.
bool SomeRowHoldsAnyOf(const KeywordTable& table, const char* bytes);

// Runs the pass from input to output with judge, in the caller's storage:
// whole lines are taken where the input holds them when lineRuns, every
// other piece is read on its own. True when it stopped at the record limit;
// stopLine, when given, then receives the line that holds the piece past it.
template <typename Judge>
bool RunRecordPass(CStdioFile& input, CStdioFile& output, Judge& judge, PendingRecord& record, SimdLevel level,
                   bool lineRuns, int64_t* stopLine) {
  const std::unique_ptr<LineRun> run(lineRuns ? new LineRun : nullptr);
  const HeaderKernels& headers = HeaderKernelsFor(level);
  RecordPass<Judge> pass(output, judge, record);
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
  pass.Finish();
  // A failed write of the pass is raised by the pass, before its outcome is
  // shown; only the last block, written as the output closes, comes after.
  output.WaitForWrites();
  if (CStdioFile* removed = judge.Removed(); removed != nullptr) removed->WaitForWrites();
  return stopped;
}

}  // namespace kelvane
