#include "platform/utf8_sequence.h"

namespace kelvane {

namespace {

// The well-formed sequences, by their first byte: the sequence's length and
// the range of its second byte; every later byte is a continuation byte
// (0x80 to 0xBF). The narrower second ranges keep out overlong forms
// (after 0xE0 and 0xF0), surrogates (after 0xED) and values past U+10FFFF
// (after 0xF4).
struct LeadByte {
  unsigned char first;
  unsigned char last;
  unsigned char length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

bool InRange(char c, unsigned char low, unsigned char high) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  for (const LeadByte& rule : kLeadBytes) {
    if (lead < rule.first || lead > rule.last) continue;
    if (text.size() < rule.length || !InRange(text[1], rule.secondLow, rule.secondHigh)) return 0;
    for (std::size_t i = 2; i < rule.length; ++i) {
      if (!InRange(text[i], 0x80, 0xBF)) return 0;
    }
    return rule.length;
  }
  return 0;
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace kelvane
