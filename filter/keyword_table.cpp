#include "filter/keyword_table.h"

#include <cstddef>
#include <cstring>

#include "platform/stdio_file.h"

namespace kelvane {
namespace {

constexpr char kSpace = ' ';
constexpr char kCR = '\r';
constexpr char kLF = '\n';

constexpr std::size_t kRowBytes = kKeywordRowSize - 1;

bool BeginsComment(const char* piece, std::size_t length) { return length >= 2 && piece[0] == '/' && piece[1] == '/'; }

void NoteIgnored(KeywordReport* report, int32_t number) {
  if (report == nullptr) return;
  if (report->ignoredRows == 0) report->firstIgnoredRow = number;
  ++report->ignoredRows;
}

}  // namespace

std::vector<BoxRow> SplitBoxRows(std::string_view text, const std::vector<bool>* unable) {
  text = text.substr(0, text.find('\0'));
  std::vector<BoxRow> rows;
  // An empty box has no row to end, not even an empty one.
  if (text.empty()) return rows;
  BoxRow row{std::string(), false, 0, 0};
  bool lastWasRowEnd = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kSpace) continue;
    if (text[i] == kCR || (i + 1 < text.size() && text[i + 1] == kLF)) {
      row.end = i;
      rows.push_back(std::move(row));
      lastWasRowEnd = true;
      // The byte after the row end is skipped, whatever it is, but never the
      // terminator: a text that ends in its row-ending byte ends there.
      if (i + 1 < text.size()) ++i;
      row = BoxRow{std::string(), false, i + 1, i + 1};
      continue;
    }
    row.bytes += text[i];
    if (unable != nullptr && (*unable)[i]) row.unable = true;
    lastWasRowEnd = false;
  }
  if (!lastWasRowEnd) {
    row.end = text.size();
    rows.push_back(std::move(row));
  }
  return rows;
}

bool AppendKeywordRow(KeywordTable& table, std::string_view row) {
  if (table.count >= kKeywordRows) return false;
  if (row.size() > kRowBytes) row = row.substr(0, kRowBytes);
  char* to = table.rows[table.count];
  std::memcpy(to, row.data(), row.size());
  to[row.size()] = '\0';
  ++table.count;
  return true;
}

void AddBoxKeywords(KeywordTable& table, const char* boxText) {
  for (const BoxRow& row : SplitBoxRows(boxText)) AppendKeywordRow(table, row.bytes);
}

namespace {

// The pieces of the keyword file, each at most kKeywordPieceLimit - 1 bytes
// and never ending inside a character of the file's encoding: the bytes of
// a character a piece would cut are carried to the start of the next one.
class KeywordFilePieces {
 public:
  KeywordFilePieces(CStdioFile& file, TextEncoding encoding) : m_file(file), m_encoding(encoding) {}

  // The next piece, and whether it ends its line; false at the end of the
  // file. The piece stays valid until the next call.
  bool Next(std::string_view& piece, bool& endsLine) {
    if (m_carried > 0) std::memmove(m_piece, m_piece + m_length, m_carried);
    std::size_t got = 0;
    const bool read =
        m_file.ReadString(m_piece + m_carried, kKeywordPieceLimit - static_cast<unsigned>(m_carried), &got) != nullptr;
    if (!read && m_carried == 0) return false;
    m_length = m_carried + (read ? got : 0);
    m_carried = 0;
    endsLine = m_piece[m_length - 1] == kLF;
    if (read && !endsLine && m_length == kKeywordPieceLimit - 1) KeepWholeCharacters();
    piece = std::string_view(m_piece, m_length);
    return true;
  }

 private:
  void KeepWholeCharacters() {
    const std::size_t whole = WholeCharacterLength(std::string_view(m_piece, m_length), m_length, m_encoding);
    // A piece is never all one cut character: no character is that long.
    if (whole == 0) return;
    m_carried = m_length - whole;
    m_length = whole;
  }

  CStdioFile& m_file;
  TextEncoding m_encoding;
  char m_piece[kKeywordPieceLimit]{};
  std::size_t m_length = 0;
  std::size_t m_carried = 0;
};

// A piece's row: its bytes up to its first NUL, every LF left out.
std::string RowOfPiece(std::string_view piece) {
  std::string bytes;
  for (const char c : piece.substr(0, piece.find('\0'))) {
    if (c != kLF) bytes += c;
  }
  return bytes;
}

// The row of line, put into the rows' encoding and cut between characters,
// or told as dropped when that encoding cannot hold it.
void AddFileRow(KeywordTable& table, const std::string& bytes, const FileRowRules& rules, KeywordReport* report,
                int32_t line) {
  std::string converted;
  if (!rules.convert) {
    converted = bytes;
  } else if (!rules.convert(bytes, converted)) {
    if (report != nullptr) report->dropped.push_back({line, bytes, false});
    return;
  }
  std::string_view row = converted;
  if (row.size() > kRowBytes) row = row.substr(0, WholeCharacterLength(row, kRowBytes, rules.rowEncoding));
  if (!AppendKeywordRow(table, row)) NoteIgnored(report, line);
}

}  // namespace

void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile, const FileRowRules& rules, KeywordReport* report) {
  KeywordFilePieces pieces(keywordFile, rules.fileEncoding);
  int32_t line = 1;
  bool lineStart = true;
  bool commentLine = false;
  std::string_view piece;
  bool endsLine = false;
  while (pieces.Next(piece, endsLine)) {
    if (rules.observe) rules.observe(piece.substr(0, strnlen(piece.data(), piece.size())));
    // A line whose first piece begins "//" is a comment in all its pieces;
    // a later piece that begins so gives no row either.
    const bool comment = BeginsComment(piece.data(), piece.size());
    if (lineStart) commentLine = comment;
    if (!commentLine && !comment) AddFileRow(table, RowOfPiece(piece), rules, report, line);
    lineStart = endsLine;
    if (endsLine) ++line;
  }
}

}  // namespace kelvane
