#include "filter/keyword_encoding.h"

#include <vector>

#include "filter/limits.h"
#include "platform/ansi_codepage.h"

namespace kelvane {
namespace {

constexpr std::size_t kRowBytes = kKeywordRowSize - 1;

// What the box keeps of its typed text, in the log's encoding: its bytes,
// which of them no keyword may hold, and for each byte the offset in the
// typed text of the character it comes from (with one more entry, the end of
// what was kept).
struct KeptText {
  std::string bytes;
  std::vector<bool> unable;
  std::vector<std::size_t> typedOffset;
};

KeptText KeepTypedText(std::string_view boxText, TextEncoding logEncoding, TypedTextCut& cut) {
  constexpr std::size_t kLimit = kBoxTextLimit - 1;
  KeptText kept;
  std::size_t at = 0;
  bool full = false;
  for (const TypedCharacter& c : SplitTypedText(boxText)) {
    cut.typedBytes += c.ansi.size();
    if (!full && cut.keptBytes + c.ansi.size() > kLimit) {
      full = true;
      cut.leftOut.assign(boxText.substr(at));
    }
    if (full) continue;
    cut.keptBytes += c.ansi.size();
    const bool able = c.valid && (c.mapped || logEncoding == TextEncoding::kUtf8);
    // A character that cannot be matched stands as one byte that marks its
    // row: it still ends no row and is no space.
    const std::string_view bytes = !able                                ? std::string_view("?")
                                   : logEncoding == TextEncoding::kUtf8 ? boxText.substr(at, c.length)
                                                                        : c.ansi;
    kept.bytes.append(bytes);
    kept.unable.insert(kept.unable.end(), bytes.size(), !able);
    kept.typedOffset.insert(kept.typedOffset.end(), bytes.size(), at);
    at += c.length;
  }
  kept.typedOffset.push_back(at);
  return kept;
}

}  // namespace

void AddTypedKeywords(KeywordTable& table, std::string_view boxText, TextEncoding logEncoding, KeywordReport* report,
                      TypedTextCut* cut) {
  TypedTextCut cutHere;
  const KeptText kept = KeepTypedText(boxText, logEncoding, cutHere);
  int32_t number = 0;
  for (const BoxRow& row : SplitBoxRows(kept.bytes, &kept.unable)) {
    ++number;
    if (row.unable) {
      if (report != nullptr) {
        const std::size_t from = kept.typedOffset[row.start];
        const std::size_t to = kept.typedOffset[row.end];
        bool invalid = false;
        for (const TypedCharacter& c : SplitTypedText(boxText.substr(from, to - from))) invalid = invalid || !c.valid;
        report->dropped.push_back({number, std::string(boxText.substr(from, to - from)), invalid});
      }
      continue;
    }
    std::string_view bytes = row.bytes;
    if (bytes.size() > kRowBytes) bytes = bytes.substr(0, WholeCharacterLength(bytes, kRowBytes, logEncoding));
    if (!AppendKeywordRow(table, bytes) && report != nullptr) {
      if (report->ignoredRows == 0) report->firstIgnoredRow = number;
      ++report->ignoredRows;
    }
  }
  if (cut != nullptr) *cut = std::move(cutHere);
}

void AddKeywordFileRows(KeywordTable& table, CStdioFile& keywordFile, TextEncoding fileEncoding,
                        TextEncoding logEncoding, KeywordReport* report,
                        const std::function<void(std::string_view piece)>& observe) {
  FileRowRules rules;
  rules.observe = observe;
  rules.fileEncoding = fileEncoding;
  rules.rowEncoding = logEncoding;
  if (fileEncoding != logEncoding) {
    const auto convert = logEncoding == TextEncoding::kUtf8 ? Cp932ToUtf8 : Utf8ToCp932;
    rules.convert = [convert](std::string_view row, std::string& out) {
      switch (convert(row, out)) {
        case KeywordConversion::kConverted:
          return true;
        case KeywordConversion::kUnmappable:
          return false;
        case KeywordConversion::kInvalid:
          break;
      }
      out.assign(row);
      return true;
    };
  }
  AddFileKeywords(table, keywordFile, rules, report);
}

}  // namespace kelvane
