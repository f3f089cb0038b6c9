#include "filter/match/byte_rows.h"

namespace kelvane::match {

// Each byte of a row of one byte is a whole occurrence.
bool ByteRowsHoldPlain(const KeywordMatcher& m, const char* piece, std::size_t length) {
  const auto* text = reinterpret_cast<const unsigned char*>(piece);
  for (std::size_t i = 0; i < length; ++i) {
    if (m.byteMarked[text[i]] != 0) return true;
  }
  return false;
}

}  // namespace kelvane::match
