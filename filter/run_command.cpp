#include "filter/run_command.h"

#include <memory>
#include <string>
#include <string_view>

#include "filter/keyword_encoding.h"
#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "filter/ng/ng_run.h"
#include "filter/ng/option_lines.h"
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
  RunStorage(FileSystem& fileSystem, SimdLevel level)
      : input(fileSystem, level),
        keywordFile(fileSystem, level),
        output(fileSystem, level),
        removed(fileSystem, level),
        finder(fileSystem) {}

  char outputPath[kOutputPathSize]{};
  KeywordTable table{};
  // Left uninitialised: the pass writes a row before it reads it, and a
  // row never used costs no memory.
  const std::unique_ptr<PendingRecord> record{new PendingRecord};
  CStdioFile input;
  CStdioFile keywordFile;
  CStdioFile output;
  CStdioFile removed;  // the records left out, when asked for
  CFileFind finder;
};

// The encoding of a file just opened, judged from its start unless the
// choice names one. A UTF-8 byte order mark is taken away from a file whose
// text is read as keywords.
TextEncoding EncodingOf(CStdioFile& file, EncodingChoice choice, bool skipBom) {
  if (choice == EncodingChoice::kCp932) return TextEncoding::kCp932;
  // One byte past the sample tells whether the sample is the whole file.
  const std::string start = file.PeekStart(kEncodingSampleSize + 1);
  const bool whole = start.size() <= kEncodingSampleSize;
  const std::string_view sample = std::string_view(start).substr(0, kEncodingSampleSize);
  const TextEncoding encoding =
      choice == EncodingChoice::kUtf8 ? TextEncoding::kUtf8 : DetectTextEncoding(sample, whole);
  if (skipBom && encoding == TextEncoding::kUtf8 && sample.starts_with(kUtf8Bom)) {
    char bom[kUtf8Bom.size() + 1];
    file.ReadString(bom, sizeof bom);
  }
  return encoding;
}

// Looks path up and asks before something of its name is replaced; true
// when the run goes on.
bool MayReplace(CFileFind& finder, MessageBoxOwner& questionOwner, const char* path) {
  // A search that could not tell counts as a find: the creation would empty
  // an existing output, so the question is asked rather than skipped, and
  // the user decides.
  const bool mayExist = finder.FindFile(path) || finder.SearchFailed();
  return !mayExist || AfxMessageBox(questionOwner, kQuestionOverwrite, MB_YESNO | MB_ICONQUESTION) != IDNO;
}

}  // namespace

RunOutcome RunRecordFilter(const std::string& droppedPath, RunView& view, MessageBoxOwner& questionOwner,
                           FileSystem& fileSystem, EncodingChoice encoding, SimdLevel level,
                           const NgRunRequest* request, NgRunReport* report) {
  // The members close whatever is open when the run leaves early or unwinds.
  const auto run = std::make_unique<RunStorage>(fileSystem, level);

  const bool outputFits = MakeOutputPath(droppedPath.c_str(), run->outputPath);

  if (!run->input.Open(droppedPath.c_str(), CStdioFile::modeRead)) {
    view.SetStatusText(kStatusDropFile);
    return RunOutcome::kInputNotOpened;
  }
  const TextEncoding logEncoding = EncodingOf(run->input, encoding, false);
  if (logEncoding == TextEncoding::kUtf16) {
    view.SetStatusText(kStatusDropFile);
    return RunOutcome::kInputIsUtf16;
  }
  if (!run->keywordFile.Open(kKeywordFileName, CStdioFile::modeRead)) {
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileNotOpened;
  }
  const TextEncoding keywordFileEncoding = EncodingOf(run->keywordFile, encoding, true);
  if (keywordFileEncoding == TextEncoding::kUtf16) {
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileIsUtf16;
  }
  // An output name that does not fit is never looked up or made.
  if (!outputFits) {
    view.SetStatusText(kStatusOutputNotCreated);
    return RunOutcome::kOutputNotCreated;
  }
  if (!MayReplace(run->finder, questionOwner, run->outputPath)) return RunOutcome::kOverwriteDeclined;
  if (!run->output.Open(run->outputPath, CStdioFile::modeCreate | CStdioFile::modeWrite)) {
    view.SetStatusText(kStatusOutputNotCreated);
    return RunOutcome::kOutputNotCreated;
  }
  // The file of the records left out follows the output's rules.
  const bool keepRemoved = request != nullptr && !request->removedPath.empty();
  if (keepRemoved) {
    if (!MayReplace(run->finder, questionOwner, request->removedPath.c_str())) return RunOutcome::kOverwriteDeclined;
    if (!run->removed.Open(request->removedPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite)) {
      view.SetStatusText(kStatusOutputNotCreated);
      return RunOutcome::kOutputNotCreated;
    }
  }

  run->table.count = 0;
  AddTypedKeywords(run->table, view.GetKeywordText(), logEncoding);
  OptionLines optionLines(keywordFileEncoding);
  AddKeywordFileRows(run->table, run->keywordFile, keywordFileEncoding, logEncoding, optionLines.Observer());
  optionLines.Finish();
  NgOptions options = optionLines.options();
  if (request != nullptr) MergeNgOptions(options, request->options);

  // Without any option, or anything asked by the command line, the pass is
  // the plain one.
  bool stopped = false;
  KeywordProblem problem = optionLines.problem();
  const bool counting = report != nullptr && report->counting;
  if (problem.kind == KeywordProblem::Kind::kNone && !options.Any() && !keepRemoved && !counting) {
    stopped = FilterRecords(run->input, run->output, run->table, *run->record, level);
  } else if (problem.kind == KeywordProblem::Kind::kNone) {
    RecordCounts counts;
    problem = RunPassWithOptions(options, logEncoding, level, run->table, run->input, run->output,
                                 keepRemoved ? &run->removed : nullptr, *run->record, counts, stopped);
    if (report != nullptr) report->counts = counts;
  }
  if (problem.kind != KeywordProblem::Kind::kNone) {
    if (report != nullptr) report->problem = problem;
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileUnreadable;
  }

  // The outcome sentence speaks for the whole output, so it waits until the
  // output is written out and closed: the last block (for most logs all of
  // the output) goes out only here, and a failure in it leaves the status
  // line as it was before the run.
  run->input.Close();
  run->keywordFile.Close();
  // With the file of the records left out, both are written out before
  // either takes its name: a failure in one leaves both names as they were.
  if (keepRemoved) {
    run->output.Flush();
    run->removed.Flush();
  }
  run->output.Close();
  if (keepRemoved) run->removed.Close();
  run->finder.Close();
  view.SetStatusText(stopped ? kStatusRecordLimit : kStatusFinished);
  return stopped ? RunOutcome::kRecordLimit : RunOutcome::kFinished;
}

}  // namespace kelvane
