// The filtering options a run may turn on beside the byte-exact keywords:
// fold, kana, regex and chain. Without any of them a run is exactly the
// plain one.
//
// They come from option lines of the keyword file, which begin with exactly
// the bytes "//kelvane:" (every other "//" line stays a comment), and from
// the command line; all of them add up, and for chain the wider reach
// counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {

// The levels of replies that chain may leave out: chain=N for N of 1 to 9,
// and chain alone for every level.
inline constexpr int32_t kChainLevelsMax = 9;
inline constexpr int32_t kChainEveryLevel = INT32_MAX;

struct NgOptions {
  bool fold = false;   // rows and text compared in their NFKC_Casefold forms
  bool kana = false;   // katakana U+30A1 to U+30F6 taken as the hiragana 0x60 below
  bool regex = false;  // a row /.../ is a PCRE2 pattern
  // 0 when off; otherwise the levels of replies left out.
  int32_t chain = 0;

  bool Any() const { return fold || kana || regex || chain > 0; }
  // Whether rows are matched on the characters of the decoded text rather
  // than on its bytes.
  bool OnCharacters() const { return fold || kana || regex; }
};

// Adds other's options to these; for chain the wider reach counts.
void MergeNgOptions(NgOptions& into, const NgOptions& other);

// The bytes that begin an option line of the keyword file.
inline constexpr std::string_view kOptionLinePrefix = "//kelvane:";

enum class OptionLineResult {
  kNotOptionLine,  // any other line, a comment or a row
  kRead,           // its words are added to the options
  kUnknownWord,    // a word that names no option: the keyword file is unreadable
};

// Reads one piece of the keyword file (its line feed may end it). For an
// option line, adds its words (separated by spaces or tabs) to options, or
// gives kUnknownWord with the word in badWord; options may then hold part
// of the line's words. Words are lower case; chain=N takes N of 1 to 9.
OptionLineResult ReadOptionLine(std::string_view piece, NgOptions& options, std::string& badWord);

// Reads one option word (as the command line's --fold, --chain=3 give it
// without their dashes) into options; false for a word that names none.
bool ReadOptionWord(std::string_view word, NgOptions& options);

}  // namespace kelvane
