// One run of the tool: from the dropped path and the keyword box to the
// output file and the status sentence.
//
// The run knows no toolkit. It reaches what it needs of the front end (the
// status line and the keyword box) through RunView, and asks its one question
// with AfxMessageBox, whose owner the front end has installed. Read, write
// and close failures leave the run as CFileException; the front end catches
// them around its handler, after every file of the run has been closed.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

class RunView {
 public:
  virtual ~RunView() = default;
  // Replaces the status line's text with one of the sentences of
  // status_text.h.
  virtual void SetStatusText(std::string_view sentence) = 0;
  // The keyword box's whole text in the ANSI code page, line breaks as
  // CR LF. The run takes only its leading part.
  virtual std::string GetKeywordText() = 0;
};

enum class RunOutcome {
  kInputNotOpened,
  kKeywordFileNotOpened,
  kOverwriteDeclined,
  kOutputNotCreated,
  kRecordLimit,
  kFinished,
};

// Runs once on droppedPath (the file system's bytes, possibly empty). Gives
// the outcome the status line now reports; raises CFileException on a read,
// write or close failure.
RunOutcome RunRecordFilter(const std::string& droppedPath, RunView& view);

}  // namespace kelvane
