// The anchor scanner behind ForEachAnchor (filter/ng/anchors.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filter/ng/anchor_marks.h"
#include "filter/ng/characters.h"

namespace kelvane::anchors {

// The characters of a piece, with a look ahead.
class Cursor {
 public:
  Cursor(TextEncoding encoding, std::string_view text) : m_encoding(encoding), m_text(text) {}

  bool AtEnd() const { return m_at >= m_text.size(); }
  std::size_t At() const { return m_at; }
  void MoveTo(std::size_t at) { m_at = at; }

  // The character at the cursor and its length, without moving.
  int32_t Peek(std::size_t& length) const {
    int32_t c = kNoCharacter;
    length = DecodeCharacter(m_encoding, m_text.substr(m_at), c);
    return c;
  }
  int32_t Take() {
    std::size_t length = 0;
    const int32_t c = Peek(length);
    m_at += length;
    return c;
  }
  bool TakeIf(int32_t wanted) {
    if (AtEnd()) return false;
    std::size_t length = 0;
    if (Peek(length) != wanted) return false;
    m_at += length;
    return true;
  }

 private:
  TextEncoding m_encoding;
  std::string_view m_text;
  std::size_t m_at = 0;
};

inline int DigitValue(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 0xFF10 && c <= 0xFF19) return c - 0xFF10;
  return -1;
}

inline bool NextIsDigit(const Cursor& cursor) {
  if (cursor.AtEnd()) return false;
  std::size_t length = 0;
  return DigitValue(cursor.Peek(length)) >= 0;
}

// Past kLargestRecordNumber: names no record.
inline constexpr uint64_t kPastLargest = uint64_t{kLargestRecordNumber} + 1;

// A whole run of digits (at least one is there).
inline uint64_t TakeNumber(Cursor& cursor) {
  uint64_t value = 0;
  while (!cursor.AtEnd()) {
    std::size_t length = 0;
    const int d = DigitValue(cursor.Peek(length));
    if (d < 0) break;
    cursor.MoveTo(cursor.At() + length);
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(d), kPastLargest);
  }
  return value;
}

// Takes an anchor's mark at the cursor: ">>", "＞＞" or "&gt;&gt;".
inline bool TakeMark(Cursor& cursor) {
  const std::size_t start = cursor.At();
  if (cursor.TakeIf('>')) {
    if (cursor.TakeIf('>')) return true;
  } else if (cursor.TakeIf(0xFF1E)) {
    if (cursor.TakeIf(0xFF1E)) return true;
  } else {
    bool all = true;
    for (const char c : std::string_view("&gt;&gt;")) {
      if (!cursor.TakeIf(static_cast<unsigned char>(c))) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  cursor.MoveTo(start);
  return false;
}

// The places where an anchor's mark may begin, in order: each '>' and '&'
// and each "＞" that is a character of the text, found by the mark scan
// (filter/ng/anchor_marks.h) rather than by decoding every character.
class MarkFinder {
 public:
  MarkFinder(TextEncoding encoding, std::string_view text, MarkScan scan)
      : m_encoding(encoding), m_text(text), m_scan(scan) {}

  // The first such place at or after from, or npos.
  std::size_t Next(std::size_t from) const {
    for (std::size_t at = from;; ++at) {
      at = m_scan(m_text.data(), at, m_text.size());
      if (at >= m_text.size()) return std::string_view::npos;
      // In CP932 the 81 of "＞" must begin a character.
      if (m_text[at] == '>' || m_text[at] == '&' || m_encoding == TextEncoding::kUtf8 || BeginsCharacter(at)) {
        return at;
      }
    }
  }

 private:
  // Decoding from the last byte below 0x40 before at (which is a character
  // of its own) tells.
  bool BeginsCharacter(std::size_t at) const {
    std::size_t i = at;
    while (i > 0 && static_cast<unsigned char>(m_text[i - 1]) >= 0x40) --i;
    while (i < at) {
      int32_t c = 0;
      i += DecodeCharacter(m_encoding, m_text.substr(i), c);
    }
    return i == at;
  }

  TextEncoding m_encoding;
  std::string_view m_text;
  MarkScan m_scan;
};

// A number or a range at the cursor (a digit is there), the range's ends in
// order.
inline void TakeItem(Cursor& cursor, uint64_t& first, uint64_t& last) {
  first = TakeNumber(cursor);
  last = first;
  const std::size_t beforeDash = cursor.At();
  if ((cursor.TakeIf('-') || cursor.TakeIf(0xFF0D)) && NextIsDigit(cursor)) {
    last = TakeNumber(cursor);
  } else {
    cursor.MoveTo(beforeDash);
  }
  if (first > last) std::swap(first, last);
}

// The items of an anchor after its mark, each handed to named; false when
// named asks to stop.
template <typename Named>
bool TakeItems(Cursor& cursor, Named& named) {
  for (;;) {
    uint64_t first = 0;
    uint64_t last = 0;
    TakeItem(cursor, first, last);
    if (first <= kLargestRecordNumber &&
        !named(static_cast<uint32_t>(first), static_cast<uint32_t>(std::min<uint64_t>(last, kLargestRecordNumber)))) {
      return false;
    }
    const std::size_t beforeComma = cursor.At();
    if ((cursor.TakeIf(',') || cursor.TakeIf(0xFF0C)) && NextIsDigit(cursor)) continue;
    cursor.MoveTo(beforeComma);
    return true;
  }
}

// The anchor most replies carry, ">>" and ASCII digits followed by a byte
// that can go on with neither the number nor a range or a list (or by the
// text's end), read straight from the bytes: the offset after its digits,
// with its number in value, or 0 where the anchor at start is no such one
// and the characters must tell.
inline std::size_t PlainAsciiAnchor(std::string_view text, std::size_t start, uint64_t& value) {
  std::size_t at = start + 2;
  if (at >= text.size() || text[start] != '>' || text[start + 1] != '>') return 0;
  value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[at] - '0'), kPastLargest);
  }
  if (at == start + 2) return 0;
  // A byte past 0x7F may begin a full-width digit, "－" or "，".
  if (at < text.size() && (static_cast<unsigned char>(text[at]) >= 0x80 || text[at] == '-' || text[at] == ','))
    return 0;
  return at;
}

}  // namespace kelvane::anchors

namespace kelvane {

template <typename Named>
void ForEachAnchor(TextEncoding encoding, std::string_view text, Named named, SimdLevel level) {
  using namespace anchors;
  Cursor cursor(encoding, text);
  const MarkFinder marks(encoding, text, MarkScanFor(encoding, level));
  for (std::size_t from = 0;;) {
    const std::size_t start = marks.Next(from);
    if (start == std::string_view::npos) return;
    uint64_t value = 0;
    if (const std::size_t end = PlainAsciiAnchor(text, start, value); end != 0) {
      if (value <= kLargestRecordNumber && !named(static_cast<uint32_t>(value), static_cast<uint32_t>(value))) return;
      from = end;
      continue;
    }
    cursor.MoveTo(start);
    if (!TakeMark(cursor) || !NextIsDigit(cursor)) {
      // The next place on: ">>>5" holds ">>5".
      from = start + 1;
      continue;
    }
    if (!anchors::TakeItems(cursor, named)) return;
    from = cursor.At();
  }
}

}  // namespace kelvane
