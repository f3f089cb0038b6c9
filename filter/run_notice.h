// What a run tells its view besides the status sentence: why it ended
// without an output, and what it left out while it went on. The run gives
// the facts (the kind, the file, the numbers); the front end words them.
#pragma once

#include <cstdint>
#include <string>

#include "filter/ng/keyword_problem.h"
#include "platform/file_system.h"

namespace kelvane {

enum class RunNoticeKind {
  // Why a run ended early; its status sentence is set as ever.
  kInputNotOpened,         // path: the input as given; refusal
  kInputIsUtf16,           // path: the input
  kKeywordFileNotOpened,   // path: kelvane.ini's full path; text: the folder it was looked for in; refusal
  kKeywordFileIsUtf16,     // path: kelvane.ini's full path
  kOutputNameDoesNotFit,   // path: the input
  kOverwriteDeclined,      // path: the output
  kOutputNotCreated,       // path: the output; refusal
  kKeywordFileUnreadable,  // path: kelvane.ini's full path; problem: its option line or pattern
  // What a run that went on left out. Neither its outcome nor its sentence
  // changes.
  kTextEndsAtCtrlZ,        // path; numbers: the Ctrl-Z's offset in the file, the bytes from it to the end
  kTypedKeywordsCut,       // text: the typed text left out; numbers: bytes kept, bytes typed (CP932 form)
  kTypedRowDropped,        // text: the row as typed; numbers: its row, 1 when it holds bytes that are no UTF-8
  kKeywordFileRowDropped,  // path: kelvane.ini; text: the row (UTF-8, the only rows that lack); numbers: its line
  kRowsIgnored,            // path: kelvane.ini; numbers: the rows past the table's last, the line of the first
  kRecordLimit,            // path: the input; numbers: the line that stopped the run, the limit
};

struct RunNotice {
  RunNoticeKind kind;
  std::string path;  // the file system's bytes
  std::string text;  // UTF-8, as the user wrote it (possibly with bytes that are no UTF-8)
  int64_t numbers[2] = {0, 0};
  OpenRefusal refusal;
  KeywordProblem problem;
};

}  // namespace kelvane
