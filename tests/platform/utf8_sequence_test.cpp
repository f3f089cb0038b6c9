// The shape of one UTF-8 character against a plain model that builds each
// scalar value's one encoding from its bits: every first and second byte,
// each followed by continuation bytes and non-continuation bytes, whole and
// cut short.
#include "platform/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

// The UTF-8 encoding of a scalar value, from its bits.
std::string Encode(unsigned value) {
  std::string out;
  const auto put = [&out](unsigned byte) { out += static_cast<char>(byte); };
  if (value < 0x80) {
    put(value);
  } else if (value < 0x800) {
    put(0xC0 | value >> 6);
    put(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    put(0xE0 | value >> 12);
    put(0x80 | (value >> 6 & 0x3F));
    put(0x80 | (value & 0x3F));
  } else {
    put(0xF0 | value >> 18);
    put(0x80 | (value >> 12 & 0x3F));
    put(0x80 | (value >> 6 & 0x3F));
    put(0x80 | (value & 0x3F));
  }
  return out;
}

// The model: the length of the scalar value's encoding that text begins
// with, or 0. A sequence is well formed when decoding its bits and encoding
// the value again gives the same bytes, for a value that is no surrogate and
// no more than U+10FFFF.
std::size_t ModelLength(const std::string& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned value = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1F;
  if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0F;
  if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte & 0x3F);
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return Encode(value) == text.substr(0, length) ? length : 0;
}

TEST(Utf8SequenceTest, AgreesWithTheModelOnEveryFirstTwoBytes) {
  const unsigned char tails[] = {0x80, 0xBF, 0x7F, 0xC0};
  for (unsigned first = 0; first < 0x100; ++first) {
    for (unsigned second = 0; second < 0x100; ++second) {
      for (const unsigned char third : tails) {
        for (const unsigned char fourth : tails) {
          const std::string whole{static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                                  static_cast<char>(fourth)};
          for (std::size_t size = 1; size <= whole.size(); ++size) {
            const std::string text = whole.substr(0, size);
            ASSERT_EQ(Utf8SequenceLength(text), ModelLength(text))
                << std::hex << first << " " << second << " " << +third << " " << +fourth << " size " << size;
          }
        }
      }
    }
  }
}

TEST(Utf8SequenceTest, EveryScalarValueIsOneCharacter) {
  for (unsigned value = 0; value <= 0x10FFFF; ++value) {
    if (value >= 0xD800 && value <= 0xDFFF) continue;
    const std::string text = Encode(value);
    ASSERT_EQ(Utf8SequenceLength(text), text.size()) << std::hex << value;
    ASSERT_TRUE(IsWellFormedUtf8(text + "a" + text)) << std::hex << value;
  }
  EXPECT_TRUE(IsWellFormedUtf8(""));
  EXPECT_FALSE(IsWellFormedUtf8("a\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsWellFormedUtf8("\xE5\xAE"));       // cut short
}

}  // namespace
}  // namespace kelvane
