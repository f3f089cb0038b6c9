// One run of the tool: from the dropped path and the keyword box to the
// output file and the status sentence.
//
// The run knows no toolkit and no operating system. Everything it reaches
// outside itself is handed in: the status line and the keyword box (RunView),
// the owner of its one question (asked with AfxMessageBox), and the files,
// their full paths and the search for an existing output (FileSystem).
// Read, write and close failures leave the run as CFileException; the front
// end catches them around its handler, after every file of the run has been
// closed.
#pragma once

#include <string>
#include <string_view>

#include "filter/run_notice.h"
#include "platform/simd_level.h"

namespace kelvane {

class MessageBoxOwner;
class FileSystem;
struct NgRunRequest;
struct NgRunReport;

class RunView {
 public:
  virtual ~RunView() = default;
  // Replaces the status line's text with one of the sentences of
  // status_text.h.
  virtual void SetStatusText(std::string_view sentence) = 0;
  // The keyword box's whole text in UTF-8, line breaks as CR LF. The run
  // takes only its leading part, and puts it in the log's encoding.
  virtual std::string GetKeywordText() = 0;
  // A notice of the run (see run_notice.h), each as it arises, before the
  // status sentence; a view that shows none leaves it.
  virtual void Notice(const RunNotice&) {}
};

enum class RunOutcome {
  kInputNotOpened,
  kInputIsUtf16,  // refused as if it could not be opened
  kKeywordFileNotOpened,
  kKeywordFileIsUtf16,     // refused as if it could not be opened
  kKeywordFileUnreadable,  // an option line or a pattern that cannot be read, told as if it could not be opened
  kOverwriteDeclined,
  kOutputNotCreated,
  kRecordLimit,
  kFinished,
};

// The encoding a run takes its log and its keyword file to be in. kAuto
// judges each file from its start (see DetectTextEncoding) and refuses a
// UTF-16 one; kCp932 and kUtf8 take both files to be in that encoding
// without looking, for a file that the judgement gets wrong.
enum class EncodingChoice {
  kAuto,
  kCp932,
  kUtf8,
};

// Runs once on droppedPath (the file system's bytes, possibly empty), asking
// questionOwner before an existing output is replaced (and whenever the
// search for one could not tell) and reaching every file through
// fileSystem. Gives the outcome the status line now reports; raises
// CFileException on a read, write or close failure; the status line then
// keeps the text it had before the run, since the outcome sentence is
// written only once every file of the run is closed. The keywords are
// matched in the log's encoding, with the options of the keyword file's
// option lines (filter/ng/) and those of request, which may also ask for a
// file of the records left out (looked up, asked about and created as the
// output is); report, when given, is told the records' counts and why the
// keyword file was unreadable. The files and the pass use the kernels of
// level: the processor's own unless a test names another.
RunOutcome RunRecordFilter(const std::string& droppedPath, RunView& view, MessageBoxOwner& questionOwner,
                           FileSystem& fileSystem, EncodingChoice encoding = EncodingChoice::kAuto,
                           SimdLevel level = DetectedSimdLevel(), const NgRunRequest* request = nullptr,
                           NgRunReport* report = nullptr);

}  // namespace kelvane
