#include "platform/ansi_codepage.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "platform/path_split.h"
#include "platform/utf8_sequence.h"

namespace kelvane {
namespace {

constexpr char kAnsiCodePage[] = "CP932";
constexpr char kUtf8[] = "UTF-8";
constexpr char kReplacement = '?';

bool IsUtf8Name(const char* charset) { return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0; }

class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of input as it can, appending to out. Gives the number
  // of bytes of input consumed; stops at the first byte it cannot take.
  std::size_t Convert(std::string_view input, std::string& out) {
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      char chunk[256];
      char* dst = chunk;
      std::size_t dstLeft = sizeof chunk;
      const std::size_t result = iconv(m_cd, &in, &inLeft, &dst, &dstLeft);
      out.append(chunk, static_cast<std::size_t>(dst - chunk));
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    return input.size() - inLeft;
  }

 private:
  iconv_t m_cd;
};

// Converts one whole UTF-8 character to the converter's charset, appending
// it to out. False, with out as it was, when the converter cannot take it
// or turns it into nothing without an error (glibc drops the tag
// characters so): the target lacks it either way.
bool ConvertCharacter(Converter& converter, std::string_view character, std::string& out) {
  const std::size_t before = out.size();
  if (converter.Convert(character, out) == character.size() && out.size() > before) return true;
  out.resize(before);
  return false;
}

// Converts with the converter, each byte at which it stops becoming one '?'.
// UTF-8 input goes one character at a time (runs of ASCII at once), so that
// a character the target lacks, or one it would turn into nothing, gives
// one '?'.
std::string ConvertReplacing(Converter& converter, std::string_view text, bool utf8) {
  std::string out;
  if (utf8) {
    while (!text.empty()) {
      std::size_t ascii = 0;
      while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
      out.append(text.substr(0, ascii));
      text.remove_prefix(ascii);
      if (text.empty()) break;
      const std::size_t n = Utf8SequenceLength(text);
      if (n == 0 || !ConvertCharacter(converter, text.substr(0, n), out)) out += kReplacement;
      text.remove_prefix(n == 0 ? 1 : n);
    }
    return out;
  }
  while (!text.empty()) {
    text.remove_prefix(converter.Convert(text, out));
    if (text.empty()) break;
    // The converter stopped: an invalid byte, a character the target lacks,
    // or an incomplete sequence at the end. Each byte becomes one '?'.
    out += kReplacement;
    text.remove_prefix(1);
  }
  return out;
}

// For a charset that cannot be converted: only ASCII is certain to mean the
// same.
std::string AsciiOnly(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : kReplacement;
  return out;
}

}  // namespace

std::string ToAnsiCodePage(std::string_view text, const char* fromCharset) {
  Converter converter(kAnsiCodePage, kUtf8);
  if (!converter.ok()) return AsciiOnly(text);
  if (IsUtf8Name(fromCharset)) return ConvertReplacing(converter, text, true);

  // Any other charset goes through UTF-8, which holds all its characters: a
  // multi-byte character that CP932 lacks then becomes one '?', instead of
  // losing only its first byte and having the rest read as another character.
  Converter decoder(kUtf8, fromCharset);
  if (!decoder.ok()) return AsciiOnly(text);
  return ConvertReplacing(converter, ConvertReplacing(decoder, text, false), true);
}

std::vector<TypedCharacter> SplitTypedText(std::string_view text) {
  std::vector<TypedCharacter> characters;
  Converter converter(kAnsiCodePage, kUtf8);
  while (!text.empty()) {
    const std::size_t n = Utf8SequenceLength(text);
    TypedCharacter c{n == 0 ? 1 : n, n != 0, false, std::string()};
    if (c.valid && static_cast<unsigned char>(text.front()) < 0x80) {
      c.ansi.assign(1, text.front());
      c.mapped = true;
    } else if (c.valid && converter.ok()) {
      c.mapped = ConvertCharacter(converter, text.substr(0, n), c.ansi);
    }
    if (!c.mapped) c.ansi.assign(1, kReplacement);
    text.remove_prefix(c.length);
    characters.push_back(std::move(c));
  }
  return characters;
}

KeywordConversion Cp932ToUtf8(std::string_view text, std::string& out) {
  Converter converter(kUtf8, kAnsiCodePage);
  std::string result;
  if (!converter.ok() || converter.Convert(text, result) != text.size()) return KeywordConversion::kInvalid;
  out = std::move(result);
  return KeywordConversion::kConverted;
}

KeywordConversion Utf8ToCp932(std::string_view text, std::string& out) {
  if (!IsWellFormedUtf8(text)) return KeywordConversion::kInvalid;
  Converter converter(kAnsiCodePage, kUtf8);
  if (!converter.ok()) return KeywordConversion::kUnmappable;
  std::string result;
  // Valid UTF-8 stops the converter only at a character CP932 lacks; one
  // that it would turn into nothing is lacking too.
  while (!text.empty()) {
    const std::size_t n = Utf8SequenceLength(text);
    if (!ConvertCharacter(converter, text.substr(0, n), result)) return KeywordConversion::kUnmappable;
    text.remove_prefix(n);
  }
  out = std::move(result);
  return KeywordConversion::kConverted;
}

std::string ToUtf8(std::string_view text, const char* fromCharset) {
  if (IsUtf8Name(fromCharset)) return std::string(text);
  Converter decoder(kUtf8, fromCharset);
  if (!decoder.ok()) return AsciiOnly(text);
  return ConvertReplacing(decoder, text, false);
}

// POSIX limits a path by its bytes.
std::size_t PathLimitLength(const char*, std::size_t count) { return count; }

const char* LocaleCharset() {
  const char* charset = nl_langinfo(CODESET);
  if (charset == nullptr || *charset == '\0' || std::strcmp(charset, "ANSI_X3.4-1968") == 0 ||
      strcasecmp(charset, "ASCII") == 0) {
    return "UTF-8";
  }
  return charset;
}

}  // namespace kelvane
