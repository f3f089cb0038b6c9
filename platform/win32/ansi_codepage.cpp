// Text between UTF-8 and CP932 (and the other charsets of a terminal)
// through the system's own tables, and the length of a name as the path
// limits count it. Typed text goes to CP932 one character at a time, so
// that one CP932 lacks becomes exactly one '?' (a
// character outside the BMP is two UTF-16 units, which the system would
// otherwise replace one by one), and without best fit, so that no character
// turns into a look-alike that would match bytes the user never typed (an
// "é" into "e").
#include "platform/ansi_codepage.h"

#include <windows.h>

#include <array>
#include <cstring>

#include "platform/path_split.h"
#include "platform/utf8_sequence.h"
#include "platform/wide_string.h"

namespace kelvane {
namespace {

constexpr UINT kAnsiCodePage = 932;
constexpr char kReplacement = '?';

struct CharsetName {
  const char* name;
  UINT codePage;
};

// The charsets text may arrive in, by the names iconv gives them.
constexpr std::array kCharsets = {
    CharsetName{"UTF-8", CP_UTF8},   CharsetName{"UTF8", CP_UTF8},  CharsetName{"CP932", 932},
    CharsetName{"SHIFT_JIS", 932},   CharsetName{"SHIFT-JIS", 932}, CharsetName{"SJIS", 932},
    CharsetName{"WINDOWS-31J", 932}, CharsetName{"EUC-JP", 20932},  CharsetName{"EUCJP", 20932},
};

UINT CodePageOf(const char* charset) {
  for (const CharsetName& c : kCharsets) {
    if (_stricmp(c.name, charset) == 0) return c.codePage;
  }
  return 0;
}

// Decodes the one character at the start of text in the code page into
// wide; gives its length in bytes, 0 when the first byte begins none.
std::size_t DecodeOne(UINT codePage, std::string_view text, std::array<wchar_t, 2>& wide, int& units) {
  std::size_t length = 0;
  if (codePage == CP_UTF8) {
    length = Utf8SequenceLength(text);
  } else {
    // No character of these code pages is longer than three bytes, and none
    // is a prefix of a longer one: the shortest run that decodes is it.
    for (std::size_t n = 1; n <= 3 && n <= text.size() && length == 0; ++n) {
      if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(n), nullptr, 0) > 0) {
        length = n;
      }
    }
  }
  if (length == 0) return 0;
  units = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(length), wide.data(),
                                static_cast<int>(wide.size()));
  return units > 0 ? length : 0;
}

// Appends the CP932 form of one character; false, with '?' appended, where
// CP932 lacks it (or the system would turn it into nothing).
bool AppendCp932(const wchar_t* wide, int units, std::string& out) {
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int n =
      ::WideCharToMultiByte(kAnsiCodePage, WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, "?", &usedDefault);
  if (n <= 0 || usedDefault) {
    out += kReplacement;
    return false;
  }
  out.append(bytes, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

std::string ToAnsiCodePage(std::string_view text, const char* fromCharset) {
  const UINT codePage = CodePageOf(fromCharset);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    // ASCII is the same bytes in every charset here and in CP932.
    if (first < 0x80) {
      out += text.front();
      text.remove_prefix(1);
      continue;
    }
    std::array<wchar_t, 2> wide{};
    int units = 0;
    const std::size_t length = codePage == 0 ? 0 : DecodeOne(codePage, text, wide, units);
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    AppendCp932(wide.data(), units, out);
    text.remove_prefix(length);
  }
  return out;
}

std::vector<TypedCharacter> SplitTypedText(std::string_view text) {
  std::vector<TypedCharacter> characters;
  while (!text.empty()) {
    const std::size_t n = Utf8SequenceLength(text);
    TypedCharacter c{n == 0 ? 1 : n, n != 0, false, std::string()};
    if (c.valid && static_cast<unsigned char>(text.front()) < 0x80) {
      c.ansi.assign(1, text.front());
      c.mapped = true;
    } else if (c.valid) {
      std::array<wchar_t, 2> wide{};
      int units = 0;
      if (DecodeOne(CP_UTF8, text, wide, units) != 0) c.mapped = AppendCp932(wide.data(), units, c.ansi);
    }
    if (!c.mapped) c.ansi.assign(1, kReplacement);
    text.remove_prefix(c.length);
    characters.push_back(std::move(c));
  }
  return characters;
}

KeywordConversion Cp932ToUtf8(std::string_view text, std::string& out) {
  std::string result;
  while (!text.empty()) {
    std::array<wchar_t, 2> wide{};
    int units = 0;
    const std::size_t length = DecodeOne(kAnsiCodePage, text, wide, units);
    if (length == 0) return KeywordConversion::kInvalid;
    result += WideToUtf8(std::wstring_view(wide.data(), static_cast<std::size_t>(units)));
    text.remove_prefix(length);
  }
  out = std::move(result);
  return KeywordConversion::kConverted;
}

KeywordConversion Utf8ToCp932(std::string_view text, std::string& out) {
  if (!IsWellFormedUtf8(text)) return KeywordConversion::kInvalid;
  std::string result;
  while (!text.empty()) {
    const std::size_t n = Utf8SequenceLength(text);
    std::array<wchar_t, 2> wide{};
    int units = 0;
    if (DecodeOne(CP_UTF8, text, wide, units) == 0) return KeywordConversion::kInvalid;
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int got = ::WideCharToMultiByte(kAnsiCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, bytes, sizeof bytes,
                                          "?", &usedDefault);
    if (got <= 0 || usedDefault) return KeywordConversion::kUnmappable;
    result.append(bytes, static_cast<std::size_t>(got));
    text.remove_prefix(n);
  }
  out = std::move(result);
  return KeywordConversion::kConverted;
}

std::string ToUtf8(std::string_view text, const char* fromCharset) {
  const UINT codePage = CodePageOf(fromCharset);
  if (codePage == CP_UTF8) return std::string(text);
  std::string out;
  while (!text.empty()) {
    std::array<wchar_t, 2> wide{};
    int units = 0;
    const std::size_t length =
        codePage == 0 || static_cast<unsigned char>(text.front()) < 0x80 ? 0 : DecodeOne(codePage, text, wide, units);
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      out += text.front();
      text.remove_prefix(1);
    } else if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
    } else {
      out += WideToUtf8(std::wstring_view(wide.data(), static_cast<std::size_t>(units)));
      text.remove_prefix(length);
    }
  }
  return out;
}

std::size_t PathLimitLength(const char* text, std::size_t count) {
  std::string_view rest(text, count);
  std::size_t length = 0;
  while (!rest.empty()) {
    const std::size_t n = static_cast<unsigned char>(rest.front()) < 0x80 ? 1 : Utf8SequenceLength(rest);
    if (n <= 1) {
      ++length;
      rest.remove_prefix(1);
      continue;
    }
    std::array<wchar_t, 2> wide{};
    int units = 0;
    std::size_t bytes = 2;
    if (DecodeOne(CP_UTF8, rest, wide, units) != 0) {
      char ansi[8];
      BOOL usedDefault = FALSE;
      const int got = ::WideCharToMultiByte(kAnsiCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, ansi, sizeof ansi,
                                            "?", &usedDefault);
      if (got > 0 && !usedDefault) bytes = static_cast<std::size_t>(got);
    }
    length += bytes;
    rest.remove_prefix(n);
  }
  return length;
}

// The command line and the dialog hand their text on as UTF-8, whatever the
// console's or the system's code page.
const char* LocaleCharset() { return "UTF-8"; }

}  // namespace kelvane
