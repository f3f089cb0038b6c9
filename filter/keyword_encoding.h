// The keywords of a run put into the log's encoding, once, before the pass:
// the pass then matches the log's own bytes, whichever encoding they are in.
#pragma once

#include <string_view>

#include "filter/keyword_table.h"
#include "platform/text_encoding.h"

namespace kelvane {

class CStdioFile;

// Appends the rows of the keyword box's text (UTF-8, line breaks CR LF) as
// bytes of logEncoding. The box keeps what it keeps of its text in CP932:
// at most kBoxTextLimit - 1 bytes of that form. For a CP932 log those bytes
// are the text, cut wherever the limit falls. For a UTF-8 log the text is
// the characters whose CP932 form lies whole within the limit, each as
// itself in UTF-8 (also where CP932 lacks it), each byte that is no UTF-8
// character as '?'. Then the rows are taken as AddBoxKeywords takes them.
void AddTypedKeywords(KeywordTable& table, std::string_view boxText, TextEncoding logEncoding);

// Reads the keyword file's rows as AddFileKeywords does, each converted
// from fileEncoding to logEncoding where they differ: a row with a
// character the log's encoding lacks is dropped, and a row that is no text
// of fileEncoding stays as its bytes.
// observe, when given, sees every piece of the file as it is read.
void AddKeywordFileRows(KeywordTable& table, CStdioFile& keywordFile, TextEncoding fileEncoding,
                        TextEncoding logEncoding, const FilePieceObserver& observe = nullptr);

}  // namespace kelvane
