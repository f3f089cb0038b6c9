#include "filter/ng/text_form.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filter/ng/characters.h"

namespace kelvane {
namespace {

constexpr utf8proc_option_t kNfkcCasefold = static_cast<utf8proc_option_t>(
    UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE);

constexpr int32_t kKatakanaFirst = 0x30A1;
constexpr int32_t kKatakanaLast = 0x30F6;
constexpr int32_t kKanaDistance = 0x60;

// A character that folds to itself alone, has no combining class and is no
// second part of any composition (a Hangul vowel or final consonant is one,
// by rule): any run of such characters folds to itself.
bool KeepsAlone(int32_t c) {
  if (c >= 0x1100 && c <= 0x11FF) return false;
  const utf8proc_property_t* property = utf8proc_get_property(c);
  if (property->combining_class != 0) return false;
  if (property->comb_index != UINT16_MAX && property->comb_index >= 0x8000) return false;
  utf8proc_int32_t folded[4];
  int boundclass = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(c, folded, 4, kNfkcCasefold, &boundclass);
  return n == 1 && folded[0] == c;
}

// A character with no combining class that is no second of a composition
// (a Hangul vowel or final consonant is one, by rule): nothing before it
// composes with it.
bool IsBoundary(int32_t c) {
  if (c >= 0x1100 && c <= 0x11FF) return false;
  const utf8proc_property_t* property = utf8proc_get_property(c);
  return property->combining_class == 0 && (property->comb_index == UINT16_MAX || property->comb_index < 0x8000);
}

// What folding makes of each character of the Basic Multilingual Plane
// alone, worked out once: the character itself where KeepsAlone holds; the
// one character it folds to where both are boundaries (Ａ, ｶ, A, and が,
// which decomposes and composes again), checked between two letters a;
// kSlow for every other (and for the planes above), which is folded with
// its neighbours. A character that maps to itself is kept.
class FoldTable {
 public:
  static constexpr uint16_t kSlow = 0xFFFF;

  FoldTable() {
    for (int32_t c = 0; c < 0x10000; ++c) m_map[static_cast<std::size_t>(c)] = Work(c);
  }
  bool Keeps(int32_t c) const { return c < 0x10000 && m_map[static_cast<std::size_t>(c)] == c; }
  // The one character c folds to, or kSlow.
  int32_t Map(int32_t c) const { return c < 0x10000 ? m_map[static_cast<std::size_t>(c)] : kSlow; }

 private:
  static uint16_t Work(int32_t c) {
    if (c == kSlow || (c >= 0xD800 && c <= 0xDFFF)) return kSlow;
    if (KeepsAlone(c)) return static_cast<uint16_t>(c);
    if (!IsBoundary(c)) return kSlow;
    utf8proc_int32_t folded[32];
    int boundclass = 0;
    utf8proc_ssize_t n = utf8proc_decompose_char(c, folded, 32, kNfkcCasefold, &boundclass);
    if (n <= 0 || n > 32) return kSlow;
    n = utf8proc_normalize_utf32(folded, n, kNfkcCasefold);
    if (n != 1 || folded[0] >= 0x10000 || !IsBoundary(folded[0])) return kSlow;
    // Between two letters, as the text has it, the same.
    std::string text = "a";
    std::string expected = "a";
    AppendUtf8(c, text);
    AppendUtf8(folded[0], expected);
    text += 'a';
    expected += 'a';
    utf8proc_uint8_t* whole = utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    const bool same = whole != nullptr && expected == reinterpret_cast<const char*>(whole);
    std::free(whole);
    return same ? static_cast<uint16_t>(folded[0]) : kSlow;
  }

  std::array<uint16_t, 0x10000> m_map{};
};

const FoldTable& Folds() {
  static const FoldTable table;
  return table;
}

// ASCII text that folding keeps: no upper-case letter.
bool AsciiKept(std::string_view bytes) {
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u >= 0x80 || (u >= 'A' && u <= 'Z')) return false;
  }
  return true;
}

bool HasNoKatakana(std::string_view utf8) {
  // U+30A1 to U+30F6 are E3 82 A1 to E3 83 B6: their lead bytes E3 82 or E3 83.
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    if (utf8[i] == '\xE3' && (utf8[i + 1] == '\x82' || utf8[i + 1] == '\x83')) return false;
  }
  return true;
}

// Whether folding keeps every character of UTF-8 text; a byte that begins
// no character keeps too, since nothing is folded across it.
bool FoldKeepsAll(std::string_view utf8) {
  const FoldTable& keeps = Folds();
  while (!utf8.empty()) {
    int32_t c = 0;
    utf8.remove_prefix(DecodeCharacter(TextEncoding::kUtf8, utf8, c));
    if (c != kNoCharacter && !keeps.Keeps(c)) return false;
  }
  return true;
}

}  // namespace

bool FoldKeeps(int32_t character) { return Folds().Keeps(character); }

bool FoldJoinsBefore(int32_t character) {
  utf8proc_int32_t folded[32];
  int boundclass = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(character, folded, 32, kNfkcCasefold, &boundclass);
  return n <= 0 || n > 32 || !IsBoundary(folded[0]);
}

constexpr uint32_t kNeedsNeighbours = 0;
constexpr uint32_t kLeadEntry = 0xFFFFFFFFu;

// A character's form packed for the quick table: its UTF-8 bytes, their
// count in the top byte.
uint32_t Packed(int32_t c, bool kana) {
  if (kana && c >= kKatakanaFirst && c <= kKatakanaLast) c -= kKanaDistance;
  std::string utf8;
  if (c == kNoCharacter) {
    utf8 += kNoCharacterByte;
  } else {
    AppendUtf8(c, utf8);
  }
  uint32_t packed = static_cast<uint32_t>(utf8.size()) << 24;
  for (std::size_t i = 0; i < utf8.size(); ++i) packed |= uint32_t{static_cast<unsigned char>(utf8[i])} << (8 * i);
  return packed;
}

TextForm::TextForm(TextEncoding encoding, bool fold, bool kana) : m_encoding(encoding), m_fold(fold), m_kana(kana) {
  if (m_fold) Folds();
  m_out.reserve(4096);
  m_cluster.reserve(1024);
  if (m_encoding != TextEncoding::kCp932) return;
  // Decoded (and folded, with kana) a character at a time through one
  // table. Every character of CP932 is in the Basic Multilingual Plane, so each
  // has its form in three UTF-8 bytes at most.
  m_cp932Forms.assign(256 + 60 * 189, kNeedsNeighbours);
  const auto formOf = [this](int32_t c) {
    if (c == kNoCharacter) return Packed(c, false);
    const int32_t folded = m_fold ? Folds().Map(c) : c;
    return folded == FoldTable::kSlow ? kNeedsNeighbours : Packed(folded, m_kana);
  };
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    int32_t c = 0;
    // A lead byte alone, cut off at the end, begins no character.
    const bool lead = DecodeCharacter(m_encoding, std::string_view(&byte, 1), c) == 1 && c == kNoCharacter &&
                      ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
    m_cp932Forms[b] = lead ? kLeadEntry : formOf(c);
  }
  for (unsigned row = 0; row < 60; ++row) {
    const unsigned lead = row < 31 ? 0x81 + row : 0xE0 + row - 31;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      int32_t c = 0;
      if (DecodeCharacter(m_encoding, std::string_view(pair, 2), c) == 2) {
        m_cp932Forms[256 + row * 189 + (trail - 0x40)] = formOf(c);
      }
    }
  }
}

bool TextForm::QuickCp932Form(std::string_view bytes) {
  // One byte more: each form is copied as four bytes.
  m_out.resize(bytes.size() * 3 + 1);
  char* out = m_out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    uint32_t form = m_cp932Forms[in[i]];
    if (form == kLeadEntry) {
      const unsigned lead = in[i];
      const unsigned trail = i + 1 < n ? in[i + 1] : 0;
      const uint32_t pair =
          trail >= 0x40 && trail <= 0xFC
              ? m_cp932Forms[256 + (lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31) * 189 + (trail - 0x40)]
              : kNeedsNeighbours;
      // A pair the table lacks: its lead byte begins no character.
      if (pair == kNeedsNeighbours) return false;
      form = pair;
      i += 2;
    } else {
      ++i;
    }
    if (form == kNeedsNeighbours) return false;
    std::memcpy(out, &form, 4);
    out += form >> 24;
  }
  m_out.resize(static_cast<std::size_t>(out - m_out.data()));
  return true;
}

void TextForm::Append(int32_t c) {
  if (m_kana && c >= kKatakanaFirst && c <= kKatakanaLast) c -= kKanaDistance;
  AppendUtf8(c, m_out);
}

void TextForm::FoldCluster() {
  m_utf8.clear();
  for (const int32_t c : m_cluster) AppendUtf8(c, m_utf8);
  m_cluster.clear();
  const auto* text = reinterpret_cast<const utf8proc_uint8_t*>(m_utf8.data());
  const auto length = static_cast<utf8proc_ssize_t>(m_utf8.size());
  if (m_folded.size() < m_utf8.size() * 4 + 16) m_folded.resize(m_utf8.size() * 4 + 16);
  utf8proc_ssize_t n = 0;
  for (;;) {
    n = utf8proc_decompose(text, length, m_folded.data(), static_cast<utf8proc_ssize_t>(m_folded.size()),
                           kNfkcCasefold);
    if (n < 0 || static_cast<std::size_t>(n) <= m_folded.size()) break;
    m_folded.resize(static_cast<std::size_t>(n));
  }
  // The text is valid UTF-8 of characters, so neither call fails; if one
  // did, the characters would stay as they are rather than be lost.
  if (n >= 0) n = utf8proc_normalize_utf32(m_folded.data(), n, kNfkcCasefold);
  if (n < 0) {
    m_out.append(m_utf8);
    return;
  }
  for (utf8proc_ssize_t i = 0; i < n; ++i) Append(m_folded[static_cast<std::size_t>(i)]);
}

std::string_view TextForm::Of(std::string_view bytes) {
  // The quick checks: text that comes out as it went in.
  if (AsciiKept(bytes)) return bytes;
  if (m_encoding == TextEncoding::kUtf8 && (!m_fold || FoldKeepsAll(bytes)) && (!m_kana || HasNoKatakana(bytes))) {
    return bytes;
  }

  if (!m_cp932Forms.empty() && QuickCp932Form(bytes)) return m_out;
  return GeneralForm(bytes);
}

std::string_view TextForm::GeneralForm(std::string_view bytes) {
  // Characters that folding keeps go out one by one. A run of others is
  // folded as one, with the kept character before it, which may compose
  // with them (か and a voiced mark); a kept character is never the second
  // of a composition, so nothing folds across the one after the run.
  m_out.clear();
  m_cluster.clear();
  const FoldTable* folds = m_fold ? &Folds() : nullptr;
  int32_t lastKept = kNoCharacter;
  std::size_t lastKeptAt = 0;
  while (!bytes.empty()) {
    int32_t c = 0;
    bytes.remove_prefix(DecodeCharacter(m_encoding, bytes, c));
    if (folds != nullptr && c != kNoCharacter) {
      const int32_t folded = folds->Map(c);
      if (folded == FoldTable::kSlow) {
        if (m_cluster.empty() && lastKept != kNoCharacter) {
          m_out.resize(lastKeptAt);
          m_cluster.push_back(lastKept);
        }
        m_cluster.push_back(c);
        lastKept = kNoCharacter;
        continue;
      }
      c = folded;
    }
    if (!m_cluster.empty()) FoldCluster();
    if (c == kNoCharacter) {
      m_out += kNoCharacterByte;
      lastKept = kNoCharacter;
      continue;
    }
    lastKept = c;
    lastKeptAt = m_out.size();
    Append(c);
  }
  if (!m_cluster.empty()) FoldCluster();
  return m_out;
}

}  // namespace kelvane
