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

namespace kelvane {

class MessageBoxOwner;
class FileSystem;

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

// Runs once on droppedPath (the file system's bytes, possibly empty), asking
// questionOwner before an existing output is replaced (and whenever the
// search for one could not tell) and reaching every file through
// fileSystem. Gives the outcome the status line now reports; raises
// CFileException on a read, write or close failure; the status line then
// keeps the text it had before the run, since the outcome sentence is
// written only once every file of the run is closed.
RunOutcome RunRecordFilter(const std::string& droppedPath, RunView& view, MessageBoxOwner& questionOwner,
                           FileSystem& fileSystem);

}  // namespace kelvane
