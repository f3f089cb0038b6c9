// The anchor scanner behind ForEachAnchor (filter/ng/anchors.h).
#pragma once

#include <algorithm>
#include <cstddef>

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

}  // namespace kelvane::anchors

namespace kelvane {

template <typename Named>
void ForEachAnchor(TextEncoding encoding, std::string_view text, Named named) {
  using namespace anchors;
  Cursor cursor(encoding, text);
  while (!cursor.AtEnd()) {
    const std::size_t start = cursor.At();
    if (!TakeMark(cursor) || !NextIsDigit(cursor)) {
      // One character on: ">>>5" holds ">>5".
      cursor.MoveTo(start);
      cursor.Take();
      continue;
    }
    for (;;) {
      uint64_t first = TakeNumber(cursor);
      uint64_t last = first;
      const std::size_t beforeDash = cursor.At();
      if ((cursor.TakeIf('-') || cursor.TakeIf(0xFF0D)) && NextIsDigit(cursor)) {
        last = TakeNumber(cursor);
      } else {
        cursor.MoveTo(beforeDash);
      }
      if (first > last) std::swap(first, last);
      if (first <= kLargestRecordNumber &&
          !named(static_cast<uint32_t>(first), static_cast<uint32_t>(std::min<uint64_t>(last, kLargestRecordNumber)))) {
        return;
      }
      const std::size_t beforeComma = cursor.At();
      if ((cursor.TakeIf(',') || cursor.TakeIf(0xFF0C)) && NextIsDigit(cursor)) continue;
      cursor.MoveTo(beforeComma);
      break;
    }
  }
}

}  // namespace kelvane
