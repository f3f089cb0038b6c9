// The options' quick test against their exact one, in a CP932 log: the
// fuzzer's bytes give the options, up to eight rows and lines of any bytes.
// Where NgMatcher::MayHold says no over the lines, Holds must say no for
// every piece of them; and the folded bytes must be each piece's exact
// folded form, written in CP932's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/limits.h"
#include "filter/ng/folded_bytes.h"
#include "filter/ng/ng_matcher.h"
#include "fuzz_input.h"

using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;

namespace {

// The pieces of lines as the input is read.
std::vector<std::string> PiecesOf(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && end - at < kelvane::kInputPieceLimit - 1) {
      if (text[end++] == '\n') break;
    }
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  kelvane::NgOptions options;
  options.fold = (flags & 1) != 0;
  options.kana = (flags & 2) != 0;
  options.regex = (flags & 4) != 0;
  if (!options.fold && !options.kana) options.fold = true;
  kelvane::KeywordTable table{};
  for (int r = in.Byte() % 9; r > 0; --r) {
    const std::string_view row = in.TakeUntil("\n");
    if (row.empty() || row.size() >= kelvane::kKeywordRowSize || row.find('\0') != std::string_view::npos ||
        row.find('\r') != std::string_view::npos) {
      continue;
    }
    std::memcpy(table.rows[table.count], row.data(), row.size());
    table.rows[table.count][row.size()] = '\0';
    ++table.count;
  }
  std::string lines(in.Rest());
  for (char& c : lines) {
    if (c == '\0') c = '\n';
  }
  if (!lines.empty() && lines.back() != '\n') lines += '\n';

  kelvane::NgMatcher matcher(options, kelvane::TextEncoding::kCp932);
  if (matcher.Build(table).kind != kelvane::KeywordProblem::Kind::kNone) return 0;
  const std::vector<std::string> pieces = PiecesOf(lines);
  if (!matcher.MayHold(lines.data(), lines.size())) {
    for (const std::string& piece : pieces) {
      try {
        Check(!matcher.Holds(piece.data(), piece.size()), "a piece holds a row where the quick test says none");
      } catch (const kelvane::PatternLimitHit&) {
        // A pattern that hits a limit ends the run; the quick test said
        // nothing about it.
      }
    }
  }

  // Built once for each pair of options: their tables take a while. At
  // AVX-512 both kernels run, with VBMI2 where the processor has it and
  // without.
  struct Forms {
    kelvane::FoldedBytes bytes;
    kelvane::FoldedBytes inPlace;
    kelvane::TextForm exact;
  };
  static std::unique_ptr<Forms> forms[4];
  auto& made = forms[(options.fold ? 1 : 0) | (options.kana ? 2 : 0)];
  if (made == nullptr) {
    made.reset(new Forms{{options.fold, options.kana, kelvane::DetectedSimdLevel()},
                         {options.fold, options.kana, kelvane::DetectedSimdLevel(), kelvane::folded::Vbmi2::kNone},
                         {kelvane::TextEncoding::kCp932, options.fold, options.kana}});
  }
  kelvane::TextForm& exact = made->exact;
  std::string expected;
  for (const std::string& piece : pieces) expected += made->bytes.OfFolded(exact.Of(piece));
  for (kelvane::FoldedBytes* form : {&made->bytes, &made->inPlace}) {
    Check(form->Of(lines.data(), lines.size()) == expected, "the folded bytes part from the pieces' folded forms");
  }
  return 0;
}
