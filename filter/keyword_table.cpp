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

void AddFileKeywords(KeywordTable& table, CStdioFile& keywordFile, const FileRowRules& rules, KeywordReport* report) {
  // A piece is read after the bytes the piece before gave on (the start of
  // a character it would have cut), so that it still holds at most
  // kKeywordPieceLimit - 1 bytes.
  char piece[kKeywordPieceLimit];
  std::size_t carried = 0;
  int32_t line = 1;
  bool lineStart = true;
  bool commentLine = false;
  std::string bytes;
  std::string converted;
  for (;;) {
    std::size_t got = 0;
    const bool read =
        keywordFile.ReadString(piece + carried, kKeywordPieceLimit - static_cast<unsigned>(carried), &got) != nullptr;
    if (!read && carried == 0) break;
    std::size_t length = carried + (read ? got : 0);
    carried = 0;
    const bool endsLine = piece[length - 1] == kLF;
    if (read && !endsLine && length == kKeywordPieceLimit - 1) {
      const std::size_t whole = WholeCharacterLength(std::string_view(piece, length), length, rules.fileEncoding);
      // A piece is never all one cut character: no character is that long.
      if (whole > 0) {
        carried = length - whole;
        length = whole;
      }
    }
    if (rules.observe) rules.observe(std::string_view(piece, strnlen(piece, length)));
    if (lineStart) commentLine = BeginsComment(piece, length);
    if (!commentLine && !BeginsComment(piece, length)) {
      // The row is the piece up to its first NUL, every LF left out.
      bytes.clear();
      for (std::size_t i = 0; i < length && piece[i] != '\0'; ++i) {
        if (piece[i] != kLF) bytes += piece[i];
      }
      converted.clear();
      bool kept = true;
      if (rules.convert) {
        kept = rules.convert(bytes, converted);
      } else {
        converted = bytes;
      }
      if (!kept) {
        if (report != nullptr) report->dropped.push_back({line, bytes, false});
      } else {
        std::string_view row = converted;
        if (row.size() > kRowBytes) row = row.substr(0, WholeCharacterLength(row, kRowBytes, rules.rowEncoding));
        if (!AppendKeywordRow(table, row)) NoteIgnored(report, line);
      }
    }
    if (carried > 0) std::memmove(piece, piece + length, carried);
    lineStart = endsLine;
    if (endsLine) ++line;
  }
}

}  // namespace kelvane
