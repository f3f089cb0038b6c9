#include "filter/keyword_encoding.h"

#include <algorithm>
#include <string>

#include "filter/limits.h"
#include "platform/ansi_codepage.h"

namespace kelvane {
namespace {

// What the box keeps of its text for a UTF-8 log.
std::string KeptUtf8Text(std::string_view boxText) {
  constexpr std::size_t kLimit = kBoxTextLimit - 1;
  std::string kept;
  std::size_t ansiBytes = 0;
  std::size_t at = 0;
  for (const TypedCharacter& c : SplitTypedText(boxText)) {
    ansiBytes += c.ansi.size();
    if (ansiBytes > kLimit) break;
    if (c.valid) {
      kept.append(boxText.substr(at, c.length));
    } else {
      kept += '?';
    }
    at += c.length;
  }
  return kept;
}

}  // namespace

void AddTypedKeywords(KeywordTable& table, std::string_view boxText, TextEncoding logEncoding) {
  if (logEncoding == TextEncoding::kUtf8) {
    AddBoxKeywords(table, KeptUtf8Text(boxText).c_str());
    return;
  }
  std::string ansi = ToAnsiCodePage(boxText);
  ansi.resize(std::min<std::size_t>(ansi.size(), kBoxTextLimit - 1));
  AddBoxKeywords(table, ansi.c_str());
}

void AddKeywordFileRows(KeywordTable& table, CStdioFile& keywordFile, TextEncoding fileEncoding,
                        TextEncoding logEncoding, const FilePieceObserver& observe) {
  if (fileEncoding == logEncoding) {
    AddFileKeywords(
        table, keywordFile,
        [](std::string_view row, std::string& out) {
          out.assign(row);
          return true;
        },
        observe);
    return;
  }
  const auto convert = logEncoding == TextEncoding::kUtf8 ? Cp932ToUtf8 : Utf8ToCp932;
  AddFileKeywords(
      table, keywordFile,
      [convert](std::string_view row, std::string& out) {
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
      },
      observe);
}

}  // namespace kelvane
