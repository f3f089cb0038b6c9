// The judgement of a file's encoding and the keyword conversions between
// CP932 and UTF-8, on any bytes: they never fail, the judgement is the one a
// plain decoder of code points gives, typed text converts one character at a
// time as the strict conversion does (a character the converter would turn
// into nothing is one CP932 lacks), and CP932 text that converts cleanly to
// UTF-8 converts back to bytes that give the same text (the same bytes,
// unless it holds one of the characters that CP932 has twice).
//
// The first byte chooses: bit 0, whether the rest is the whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/ansi_codepage.h"
#include "platform/text_encoding.h"

using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;

namespace {

enum class Utf8 { kValid, kCutAtEnd, kInvalid };

// Decodes code points one by one and judges them by value.
Utf8 ModelUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    uint32_t value = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
      value = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
      value = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
      value = b & 0x07;
    } else {
      return Utf8::kInvalid;
    }
    std::size_t k = 1;
    for (; k < n && i + k < s.size(); ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return Utf8::kInvalid;
      value = value << 6 | (c & 0x3F);
    }
    if (k < n) {
      // Cut: valid only if some continuation could make it a character.
      for (std::size_t left = n - k; left > 0; --left) value <<= 6;
      const uint32_t highest = value | ((1u << (6 * (n - k))) - 1);
      const uint32_t smallest = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
      const bool possible = highest >= smallest && value <= 0x10FFFF && !(value >= 0xD800 && highest <= 0xDFFF);
      return possible ? Utf8::kCutAtEnd : Utf8::kInvalid;
    }
    const uint32_t smallest = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return Utf8::kInvalid;
    i += n;
  }
  return Utf8::kValid;
}

kelvane::TextEncoding ModelEncoding(std::string_view start, bool whole) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return kelvane::TextEncoding::kUtf16;
  if (start.starts_with("\xEF\xBB\xBF")) return kelvane::TextEncoding::kUtf8;
  bool high = false;
  for (char c : start) high = high || static_cast<unsigned char>(c) >= 0x80;
  const Utf8 judged = ModelUtf8(start);
  const bool valid = judged == Utf8::kValid || (judged == Utf8::kCutAtEnd && !whole);
  return high && valid ? kelvane::TextEncoding::kUtf8 : kelvane::TextEncoding::kCp932;
}

// Lead bytes of CP932's characters that it also has under another code
// (NEC's and IBM's extensions): converted back, they take the other code.
bool HasTwiceCodedLead(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x87 || b == 0xED || b == 0xEE || (b >= 0xFA && b <= 0xFC)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const bool whole = (in.Byte() & 1) != 0;
  const std::string_view bytes = in.Rest();
  const std::string_view sample = bytes.substr(0, kelvane::kEncodingSampleSize);
  const bool sampleWhole = whole && sample.size() == bytes.size();

  Check(kelvane::DetectTextEncoding(sample, sampleWhole) == ModelEncoding(sample, sampleWhole), "judged encoding");

  // Typed text, character by character.
  std::size_t covered = 0;
  std::string ansi;
  bool allMapped = true;
  for (const kelvane::TypedCharacter& c : kelvane::SplitTypedText(bytes)) {
    Check(c.length >= 1 && c.length <= 4, "character length");
    const std::string_view piece = bytes.substr(covered, c.length);
    Check(c.valid == (ModelUtf8(piece) == Utf8::kValid), "character validity");
    Check(c.valid || !c.mapped, "a byte that is no character is not mapped");
    Check(c.mapped || c.ansi == "?", "a character CP932 lacks is '?'");
    // A character the converter would turn into nothing is one CP932 lacks.
    Check(!c.ansi.empty() && c.ansi.size() <= 2, "a character's CP932 form");
    allMapped = allMapped && c.mapped;
    covered += c.length;
    ansi += c.ansi;
  }
  Check(covered == bytes.size(), "characters cover the text");
  Check(ansi == kelvane::ToAnsiCodePage(bytes), "characters joined are the whole conversion");

  // CP932 to UTF-8 and back.
  std::string utf8;
  const kelvane::KeywordConversion toUtf8 = kelvane::Cp932ToUtf8(bytes, utf8);
  Check(toUtf8 != kelvane::KeywordConversion::kUnmappable, "UTF-8 holds every CP932 character");
  if (toUtf8 == kelvane::KeywordConversion::kConverted) {
    Check(ModelUtf8(utf8) == Utf8::kValid, "CP932 converts to valid UTF-8");
    std::string back;
    Check(kelvane::Utf8ToCp932(utf8, back) == kelvane::KeywordConversion::kConverted, "converts back");
    std::string again;
    Check(kelvane::Cp932ToUtf8(back, again) == kelvane::KeywordConversion::kConverted && again == utf8,
          "converted back, the same text");
    if (!HasTwiceCodedLead(bytes)) Check(back == bytes, "converted back, the same bytes");
  }

  // UTF-8 to CP932.
  std::string cp932;
  const kelvane::KeywordConversion toCp932 = kelvane::Utf8ToCp932(bytes, cp932);
  Check((toCp932 == kelvane::KeywordConversion::kInvalid) == (ModelUtf8(bytes) != Utf8::kValid),
        "only invalid UTF-8 is invalid");
  Check((toCp932 == kelvane::KeywordConversion::kConverted) == allMapped,
        "converted exactly when every character is mapped");
  if (toCp932 == kelvane::KeywordConversion::kConverted) {
    std::string text;
    Check(kelvane::Cp932ToUtf8(cp932, text) == kelvane::KeywordConversion::kConverted, "CP932 made converts");
    std::string twice;
    Check(kelvane::Utf8ToCp932(text, twice) == kelvane::KeywordConversion::kConverted && twice == cp932,
          "CP932 made is stable");
  }
  return 0;
}
