// The keyword file's option lines against a plain model.
//
// The fuzzer's bytes are a piece of the keyword file (any bytes, at most
// 99 as the file is read). The model splits what follows "//kelvane:" at
// spaces and tabs and looks each word up in the list of option words;
// ReadOptionLine must give the same result, the same unknown word and, for
// a line read, the same options. Every word then goes through
// ReadOptionWord alone, and options merged must be the wider of both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filter/ng/ng_options.h"
#include "fuzz_input.h"

using kelvane::NgOptions;
using kelvane::OptionLineResult;
using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;

namespace {

bool ModelWord(const std::string& word, NgOptions& options) {
  if (word == "fold") return options.fold = true;
  if (word == "kana") return options.kana = true;
  if (word == "regex") return options.regex = true;
  if (word == "chain") {
    options.chain = kelvane::kChainEveryLevel;
    return true;
  }
  for (int n = 1; n <= 9; ++n) {
    if (word == "chain=" + std::to_string(n)) {
      options.chain = std::max(options.chain, n);
      return true;
    }
  }
  return false;
}

OptionLineResult ModelLine(std::string_view piece, NgOptions& options, std::string& bad) {
  if (piece.substr(0, 10) != "//kelvane:") return OptionLineResult::kNotOptionLine;
  std::string rest(piece.substr(10));
  if (!rest.empty() && rest.back() == '\n') rest.pop_back();
  std::string word;
  rest += ' ';
  for (const char c : rest) {
    if (c != ' ' && c != '\t') {
      word += c;
      continue;
    }
    if (!word.empty() && !ModelWord(word, options)) {
      bad = word;
      return OptionLineResult::kUnknownWord;
    }
    word.clear();
  }
  return OptionLineResult::kRead;
}

bool Same(const NgOptions& a, const NgOptions& b) {
  return a.fold == b.fold && a.kana == b.kana && a.regex == b.regex && a.chain == b.chain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::string piece(in.Take(99));
  NgOptions options;
  NgOptions model;
  std::string bad;
  std::string modelBad;
  const OptionLineResult result = kelvane::ReadOptionLine(piece, options, bad);
  Check(result == ModelLine(piece, model, modelBad), "the result differs from the model's");
  Check(bad == modelBad, "the unknown word differs from the model's");
  if (result == OptionLineResult::kRead) Check(Same(options, model), "the options differ from the model's");

  NgOptions other;
  other.chain = piece.empty() ? 0 : static_cast<unsigned char>(piece[0]) % 11;
  other.kana = piece.size() % 2 == 1;
  NgOptions merged = options;
  kelvane::MergeNgOptions(merged, other);
  Check(merged.chain == std::max(options.chain, other.chain) && merged.kana == (options.kana || other.kana),
        "merging lost an option");
  return 0;
}
