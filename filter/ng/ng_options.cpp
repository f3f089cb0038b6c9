/*
 * Turns option words, from the command line or the keyword file, into NgOptions and merges two
 * such sets. ReadOptionLine cuts a line into words and hands each to ReadOptionWord, which alone
 * knows the names. Nothing here switches an option off, so words and sources add up in whatever
 * order they come.
 */
#include "filter/ng/ng_options.h"

#include <algorithm>

namespace kelvane {

void MergeNgOptions(NgOptions& into, const NgOptions& other) {
  into.fold = into.fold || other.fold;
  into.kana = into.kana || other.kana;
  into.regex = into.regex || other.regex;
  into.chain = std::max(into.chain, other.chain);
}

bool ReadOptionWord(std::string_view word, NgOptions& options) {
  if (word == "fold") {
    options.fold = true;
  } else if (word == "kana") {
    options.kana = true;
  } else if (word == "regex") {
    options.regex = true;
  } else if (word == "chain") {
    options.chain = kChainEveryLevel;
  } else if (word.size() == 7 && word.starts_with("chain=") && word[6] >= '1' && word[6] <= '9') {
    // chain=3 gives '3' - '0' = 3; after a plain chain the maximum keeps kChainEveryLevel.
    options.chain = std::max<int32_t>(options.chain, word[6] - '0');
  } else {
    return false;
  }
  return true;
}

OptionLineResult ReadOptionLine(std::string_view piece, NgOptions& options, std::string& badWord) {
  if (!piece.starts_with(kOptionLinePrefix)) return OptionLineResult::kNotOptionLine;
  std::string_view rest = piece.substr(kOptionLinePrefix.size());
  if (rest.ends_with('\n')) rest.remove_suffix(1);
  constexpr std::string_view kSeparators = " \t";
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    // The last word has no separator after it: npos becomes the rest's length, which keeps
    // remove_prefix below in bounds.
    const std::size_t end = std::min(rest.find_first_of(kSeparators), rest.size());
    const std::string_view word = rest.substr(0, end);
    if (!ReadOptionWord(word, options)) {
      badWord.assign(word);
      return OptionLineResult::kUnknownWord;
    }
    rest.remove_prefix(end);
  }
  return OptionLineResult::kRead;
}

}  // namespace kelvane
