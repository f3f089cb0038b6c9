#include "filter/run_command.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "filter/output_path.h"
#include "filter/record_filter.h"
#include "filter/status_text.h"
#include "platform/file_find.h"
#include "platform/message_box.h"
#include "platform/stdio_file.h"

namespace kelvane {
namespace {

// Everything a run works in, set up once at its start and gone at its end.
struct RunStorage {
  explicit RunStorage(FileSystem& fileSystem)
      : input(fileSystem), keywordFile(fileSystem), output(fileSystem), finder(fileSystem) {}

  char outputPath[kMaxPath]{};
  char boxText[kBoxTextSize]{};
  KeywordTable table{};
  // Left uninitialised: the pass writes a row before it reads it, and a
  // row never used costs no memory.
  const std::unique_ptr<PendingRecord> record{new PendingRecord};
  CStdioFile input;
  CStdioFile keywordFile;
  CStdioFile output;
  CFileFind finder;
};

// The box text as the edit box gives it with a limit: at most limit - 1
// bytes, cut wherever that falls.
void TakeBoxText(const std::string& text, char (&boxText)[kBoxTextSize]) {
  const std::size_t n = std::min<std::size_t>(text.size(), kBoxTextLimit - 1);
  std::memcpy(boxText, text.data(), n);
  boxText[n] = '\0';
}

}  // namespace

RunOutcome RunRecordFilter(const std::string& droppedPath, RunView& view, MessageBoxOwner& questionOwner,
                           FileSystem& fileSystem) {
  // The members close whatever is open when the run leaves early or unwinds.
  const auto run = std::make_unique<RunStorage>(fileSystem);

  const bool outputFits = MakeOutputPath(droppedPath.c_str(), run->outputPath);

  if (!run->input.Open(droppedPath.c_str(), CStdioFile::modeRead)) {
    view.SetStatusText(kStatusDropFile);
    return RunOutcome::kInputNotOpened;
  }
  if (!run->keywordFile.Open(kKeywordFileName, CStdioFile::modeRead)) {
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileNotOpened;
  }
  // An output name that does not fit is never looked up or made.
  if (!outputFits) {
    view.SetStatusText(kStatusOutputNotCreated);
    return RunOutcome::kOutputNotCreated;
  }
  // A search that could not tell counts as a find: the creation would empty
  // an existing output, so the question is asked rather than skipped, and
  // the user decides.
  const bool outputMayExist = run->finder.FindFile(run->outputPath) || run->finder.SearchFailed();
  if (outputMayExist && AfxMessageBox(questionOwner, kQuestionOverwrite, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    return RunOutcome::kOverwriteDeclined;
  }
  if (!run->output.Open(run->outputPath, CStdioFile::modeCreate | CStdioFile::modeWrite)) {
    view.SetStatusText(kStatusOutputNotCreated);
    return RunOutcome::kOutputNotCreated;
  }

  run->table.count = 0;
  TakeBoxText(view.GetKeywordText(), run->boxText);
  if (run->boxText[0] != '\0') AddBoxKeywords(run->table, run->boxText);
  AddFileKeywords(run->table, run->keywordFile);

  const bool stopped = FilterRecords(run->input, run->output, run->table, *run->record);

  // The outcome sentence speaks for the whole output, so it waits until the
  // output is written out and closed: the last block (for most logs all of
  // the output) goes out only here, and a failure in it leaves the status
  // line as it was before the run.
  run->input.Close();
  run->keywordFile.Close();
  run->output.Close();
  run->finder.Close();
  view.SetStatusText(stopped ? kStatusRecordLimit : kStatusFinished);
  return stopped ? RunOutcome::kRecordLimit : RunOutcome::kFinished;
}

}  // namespace kelvane
