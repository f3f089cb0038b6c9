// Plain, obviously correct models of what the tool does to bytes, written
// with std::string and no fixed buffers, for the fuzz targets and the tests
// to compare the real code against.
//
// Each model follows the rules as the tool's description states them, one
// rule at a time, and never the shape of the real code: text mode is applied
// to the whole file first and pieces are cut afterwards; the record pass
// keeps its record as a vector of strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::model {

// The bytes text-mode reading delivers: everything before the first Ctrl-Z,
// with each CR LF turned into LF.
inline std::string TextModeBytes(std::string_view file) {
  const std::size_t ctrlZ = file.find('\x1A');
  if (ctrlZ != std::string_view::npos) file = file.substr(0, ctrlZ);
  // Each CR that a LF follows is left out; everything else is copied.
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t pair = file.find("\r\n", from);
    if (pair == std::string_view::npos) break;
    out += file.substr(from, pair - from);
    from = pair + 1;
  }
  out += file.substr(from);
  return out;
}

// Reading delivered bytes as pieces with varying limits: each piece takes
// bytes until it holds limit - 1, or has taken a LF, or the bytes run out.
class PieceReader {
 public:
  explicit PieceReader(std::string delivered) : m_bytes(std::move(delivered)) {}

  // False at the end; otherwise the next piece for a limit of 2 or more.
  bool Next(std::size_t limit, std::string& piece) {
    if (m_pos == m_bytes.size()) return false;
    // At most limit - 1 bytes, and no further than the first LF among them.
    const std::string_view room = std::string_view(m_bytes).substr(m_pos, limit - 1);
    const std::size_t lf = room.find('\n');
    const std::size_t length = lf == std::string_view::npos ? room.size() : lf + 1;
    piece.assign(room.substr(0, length));
    m_pos += length;
    return true;
  }

 private:
  std::string m_bytes;
  std::size_t m_pos = 0;
};

// Every piece of a file read in text mode with one limit.
inline std::vector<std::string> Pieces(std::string_view file, std::size_t limit) {
  PieceReader reader(TextModeBytes(file));
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.Next(limit, piece)) pieces.push_back(piece);
  return pieces;
}

// The pieces a reader hands on when reading fails after the given bytes
// arrived: a piece is handed on only once it is whole (it ends in a LF or
// holds limit - 1 bytes), and a CR at the very end is still waiting for the
// byte that tells whether it pairs with a LF.
inline std::vector<std::string> PiecesBeforeReadFailure(std::string_view arrived, std::size_t limit) {
  std::string delivered = TextModeBytes(arrived);
  if (arrived.find('\x1A') == std::string_view::npos && !arrived.empty() && arrived.back() == '\r') {
    delivered.pop_back();
  }
  std::vector<std::string> pieces = Pieces(delivered, limit);
  if (!pieces.empty() && pieces.back().back() != '\n' && pieces.back().size() != limit - 1) pieces.pop_back();
  return pieces;
}

// What text-mode writing puts in the file: each LF as CR LF.
inline std::string TextModeWritten(std::string_view bytes) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t lf = bytes.find('\n', from);
    if (lf == std::string_view::npos) break;
    out += bytes.substr(from, lf - from);
    out += "\r\n";
    from = lf + 1;
  }
  out += bytes.substr(from);
  return out;
}

// A string seen as C code sees it: up to its first NUL.
inline std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// Two '/' three bytes apart, both before the first NUL.
inline bool IsHeader(std::string_view piece) {
  const std::string_view seen = UpToNul(piece);
  for (std::size_t k = 0; k + 3 < seen.size(); ++k) {
    if (seen[k] == '/' && seen[k + 3] == '/') return true;
  }
  return false;
}

inline bool Holds(std::string_view text, std::string_view keyword) {
  return !keyword.empty() && UpToNul(text).find(keyword) != std::string_view::npos;
}

struct FilterResult {
  std::vector<std::string> written;  // the pieces written, in order
  bool stopped = false;              // the record limit was reached
};

// The record pass over a list of pieces. With endReached false the pieces
// are only what arrived before reading failed: the records decided so far
// are written, and neither the pending record nor a stop is.
inline FilterResult FilterPieces(const std::vector<std::string>& pieces, const std::vector<std::string>& keywords,
                                 bool endReached = true) {
  FilterResult result;
  std::vector<std::string> pending;
  for (const std::string& piece : pieces) {
    pending.push_back(piece);
    if (pending.size() > 100) {
      result.stopped = true;
      break;
    }
    if (!IsHeader(piece)) continue;
    bool drop = false;
    for (std::size_t row = 0; row + 1 < pending.size(); ++row) {
      for (const std::string& keyword : keywords) drop = drop || Holds(pending[row], keyword);
    }
    if (!drop) result.written.insert(result.written.end(), pending.begin(), pending.end() - 1);
    pending = {piece};
  }
  if (!endReached && !result.stopped) return result;
  result.written.insert(result.written.end(), pending.begin(), pending.end());
  return result;
}

inline std::string Join(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

// The keyword box's rows: spaces dropped, a CR or a byte before a LF ends a
// row and the byte after it is skipped; a last row unless the text ended in
// a row end. Rows are not cut here. The text is seen up to its first NUL.
inline std::vector<std::string> BoxRows(std::string_view text) {
  text = UpToNul(text);
  std::vector<std::string> rows;
  if (text.empty()) return rows;
  std::string row;
  bool endedInRowEnd = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const bool nextIsLf = i + 1 < text.size() && text[i + 1] == '\n';
    if (text[i] == '\r' || nextIsLf) {
      rows.push_back(row);
      row.clear();
      endedInRowEnd = true;
      ++i;
      continue;
    }
    row += text[i];
    endedInRowEnd = false;
  }
  if (!endedInRowEnd) rows.push_back(row);
  return rows;
}

// The bytes of a CP932 text's characters that lie whole within its first
// max bytes: a lead byte (81-9F, E0-FC) with the trail byte after it
// (40-7E, 80-FC) is one character, and one whose trail byte is still to come
// is cut; every other byte is a character of its own.
inline std::size_t WholeCp932Prefix(std::string_view text, std::size_t max) {
  const auto lead = [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
  const auto trail = [](unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t n = 1;
    if (lead(static_cast<unsigned char>(text[at]))) {
      if (at + 1 == text.size()) break;
      if (trail(static_cast<unsigned char>(text[at + 1]))) n = 2;
    }
    if (at + n > max) break;
    at += n;
  }
  return at;
}

// The keyword file's rows, the file taken as CP932: its text-mode bytes in
// lines, a line beginning with "//" giving none; every other line in pieces
// of at most 99 bytes, a piece of 99 bytes giving the character its last
// byte would cut to the next; one row per piece that does not begin with
// "//", up to the piece's first NUL, every LF left out.
inline std::vector<std::string> FileRows(std::string_view file) {
  const std::string text = TextModeBytes(file);
  std::vector<std::string> rows;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const std::size_t lf = text.find('\n', lineStart);
    const std::size_t lineEnd = lf == std::string::npos ? text.size() : lf + 1;
    const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd;
    if (UpToNul(line).starts_with("//")) continue;
    for (std::size_t at = 0; at < line.size();) {
      std::string_view piece = line.substr(at, 99);
      if (piece.size() == 99 && piece.back() != '\n') {
        const std::size_t whole = WholeCp932Prefix(piece, 99);
        if (whole > 0) piece = piece.substr(0, whole);
      }
      at += piece.size();
      const std::string_view seen = UpToNul(piece);
      if (seen.starts_with("//")) continue;
      std::string row;
      for (char c : seen) {
        if (c != '\n') row += c;
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// The table of a run: box rows cut to 99 bytes, then file rows, 100 at most.
inline std::vector<std::string> TableRows(std::string_view boxText, std::string_view file) {
  std::vector<std::string> rows;
  for (const std::string& row : BoxRows(boxText)) rows.push_back(row.substr(0, 99));
  for (const std::string& row : FileRows(file)) rows.push_back(row);
  if (rows.size() > 100) rows.resize(100);
  return rows;
}

// The output name: "J" before the extension of the last component, where
// '/' and '\' separate components and an "X:" drive may lead. Empty when it
// does not fit: a part over 255 bytes, no room for the "J" in a base name,
// or more than 259 bytes in all.
inline std::string OutputPath(std::string_view path) {
  path = UpToNul(path);
  const std::size_t driveLength = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::size_t nameStart = driveLength;
  for (std::size_t i = driveLength; i < path.size(); ++i) {
    if (path[i] == '/' || path[i] == '\\') nameStart = i + 1;
  }
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) dot = path.size();
  const std::size_t dirLength = nameStart - driveLength;
  const std::size_t fnameLength = dot - nameStart;
  const std::size_t extLength = path.size() - dot;
  if (dirLength > 255 || fnameLength > 254 || extLength > 255 || path.size() + 1 > 259) return {};
  std::string out(path.substr(0, dot));
  out += 'J';
  out += path.substr(dot);
  return out;
}

// The pass of a whole run: the input read with the limit 1000, the table
// made of the box text as the box hands it over (its first 198 bytes) and
// the keyword file's bytes.
inline FilterResult RunPass(std::string_view input, std::string_view boxText, std::string_view keywordFile) {
  return FilterPieces(Pieces(input, 1000), TableRows(boxText.substr(0, 198), keywordFile));
}

// The output file such a run writes.
inline std::string RunOutput(std::string_view input, std::string_view boxText, std::string_view keywordFile) {
  return TextModeWritten(Join(RunPass(input, boxText, keywordFile).written));
}

}  // namespace kelvane::model
