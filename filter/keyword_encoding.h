// The keywords of a run put into the log's encoding, once, before the pass:
// the pass then matches the log's own bytes, whichever encoding they are in.
// A keyword that cannot occur in the log's bytes as it was written (a
// character the log's encoding lacks, bytes that are no text) is left out
// whole rather than matched as something else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "filter/keyword_table.h"
#include "platform/text_encoding.h"

namespace kelvane {

class CStdioFile;

// Where the box's limit cut the typed text, if it did.
struct TypedTextCut {
  std::size_t keptBytes = 0;   // of the text's CP932 form, at most kBoxTextLimit - 1
  std::size_t typedBytes = 0;  // the whole text's CP932 form
  std::string leftOut;         // the typed text after the cut, UTF-8
};

// Appends the rows of the keyword box's text (UTF-8, line breaks CR LF) as
// bytes of logEncoding. The box keeps what it keeps of its text in CP932:
// the characters whose CP932 form lies whole within kBoxTextLimit - 1
// bytes, a character CP932 lacks and a byte that is no UTF-8 character
// counting as one byte each. The rows are taken from the kept text as
// AddBoxKeywords takes them; each kept character is itself in the log's
// encoding, and a row that holds a character the log's encoding lacks, or a
// byte that is no character, is dropped and takes no place in the table. A
// row over kKeywordRowSize - 1 bytes is cut at its last whole character
// within them. What is left out is told in report and cut when given
// (dropped rows numbered from 1 in the box).
void AddTypedKeywords(KeywordTable& table, std::string_view boxText, TextEncoding logEncoding,
                      KeywordReport* report = nullptr, TypedTextCut* cut = nullptr);

// Reads the keyword file's rows as AddFileKeywords does, each converted
// from fileEncoding to logEncoding where they differ: a row with a
// character the log's encoding lacks is dropped, and a row that is no text
// of fileEncoding stays as its bytes. What is left out is told in report
// when given (rows numbered by their lines). observe, when given, sees
// every piece of the file as it is read.
void AddKeywordFileRows(KeywordTable& table, CStdioFile& keywordFile, TextEncoding fileEncoding,
                        TextEncoding logEncoding, KeywordReport* report = nullptr,
                        const std::function<void(std::string_view piece)>& observe = nullptr);

}  // namespace kelvane
