#include "filter/ng/text_form.h"

#include <utf8proc.h>

#include <array>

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

// The answer of KeepsAlone for every character of the Basic Multilingual
// Plane, worked out once; the planes above take the slow road.
class KeepTable {
 public:
  KeepTable() {
    for (int32_t c = 0; c < 0x10000; ++c) {
      if (KeepsAlone(c)) m_bits[static_cast<std::size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  bool Keeps(int32_t c) const {
    return c < 0x10000 && ((m_bits[static_cast<std::size_t>(c) >> 6] >> (c & 63)) & 1) != 0;
  }

 private:
  std::array<uint64_t, 0x10000 / 64> m_bits{};
};

const KeepTable& Keeps() {
  static const KeepTable table;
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
  const KeepTable& keeps = Keeps();
  while (!utf8.empty()) {
    int32_t c = 0;
    utf8.remove_prefix(DecodeCharacter(TextEncoding::kUtf8, utf8, c));
    if (c != kNoCharacter && !keeps.Keeps(c)) return false;
  }
  return true;
}

}  // namespace

bool FoldKeeps(int32_t character) { return Keeps().Keeps(character); }

TextForm::TextForm(TextEncoding encoding, bool fold, bool kana) : m_encoding(encoding), m_fold(fold), m_kana(kana) {
  if (m_fold) Keeps();
  m_out.reserve(4096);
  m_cluster.reserve(1024);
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
  if (m_encoding == TextEncoding::kUtf8 && (!m_fold || FoldKeepsAll(bytes)) &&
      (!m_kana || HasNoKatakana(bytes))) {
    return bytes;
  }

  // Characters that folding keeps go out one by one. A run of others is
  // folded as one, with the kept character before it, which may compose
  // with them (か and a voiced mark); a kept character is never the second
  // of a composition, so nothing folds across the one after the run.
  m_out.clear();
  m_cluster.clear();
  const KeepTable* keeps = m_fold ? &Keeps() : nullptr;
  int32_t lastKept = kNoCharacter;
  std::size_t lastKeptAt = 0;
  while (!bytes.empty()) {
    int32_t c = 0;
    bytes.remove_prefix(DecodeCharacter(m_encoding, bytes, c));
    if (keeps != nullptr && c != kNoCharacter && !keeps->Keeps(c)) {
      if (m_cluster.empty() && lastKept != kNoCharacter) {
        m_out.resize(lastKeptAt);
        m_cluster.push_back(lastKept);
      }
      m_cluster.push_back(c);
      lastKept = kNoCharacter;
      continue;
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
