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
#include "filter/run_notice.h"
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

// The folder kelvane.ini was looked for in, from its full path: empty when
// the file system could not make one.
std::string FolderOfKeywordFile(const std::string& fullPath) {
  const std::string_view name = kKeywordFileName;
  if (fullPath.size() <= name.size() || !std::string_view(fullPath).ends_with(name)) return {};
  std::string folder = fullPath.substr(0, fullPath.size() - name.size());
  // A separator ends the folder's path; only a root keeps it ("/", "C:\").
  if (folder.size() > 1 && !(folder.size() == 3 && folder[1] == ':')) folder.pop_back();
  return folder;
}

RunNotice NoticeOf(RunNoticeKind kind, std::string path, OpenRefusal refusal = {}) {
  RunNotice notice{kind, std::move(path), std::string(), {0, 0}, refusal, KeywordProblem{}};
  return notice;
}

// Tells the view what the keyword sources left out.
void TellKeywordReports(RunView& view, const KeywordReport& typed, const TypedTextCut& cut, const KeywordReport& file,
                        const std::string& keywordFilePath) {
  if (cut.typedBytes > cut.keptBytes) {
    RunNotice notice = NoticeOf(RunNoticeKind::kTypedKeywordsCut, std::string());
    notice.text = cut.leftOut;
    notice.numbers[0] = static_cast<int64_t>(cut.keptBytes);
    notice.numbers[1] = static_cast<int64_t>(cut.typedBytes);
    view.Notice(notice);
  }
  for (const KeywordReport::DroppedRow& row : typed.dropped) {
    RunNotice notice = NoticeOf(RunNoticeKind::kTypedRowDropped, std::string());
    notice.text = row.text;
    notice.numbers[0] = row.number;
    notice.numbers[1] = row.invalid ? 1 : 0;
    view.Notice(notice);
  }
  for (const KeywordReport::DroppedRow& row : file.dropped) {
    RunNotice notice = NoticeOf(RunNoticeKind::kKeywordFileRowDropped, keywordFilePath);
    notice.text = row.text;
    notice.numbers[0] = row.number;
    view.Notice(notice);
  }
  // A box never fills the table: the rows past its last are the file's.
  if (typed.ignoredRows + file.ignoredRows > 0) {
    RunNotice notice = NoticeOf(RunNoticeKind::kRowsIgnored, keywordFilePath);
    notice.numbers[0] = typed.ignoredRows + file.ignoredRows;
    notice.numbers[1] = typed.ignoredRows > 0 ? 0 : file.firstIgnoredRow;
    view.Notice(notice);
  }
}

// Tells the view that a Ctrl-Z ended the text of file before its end.
void TellCtrlZ(RunView& view, CStdioFile& file) {
  if (file.CtrlZOffset() < 0) return;
  RunNotice notice = NoticeOf(RunNoticeKind::kTextEndsAtCtrlZ, file.GetFilePath());
  notice.numbers[0] = file.CtrlZOffset();
  notice.numbers[1] = static_cast<int64_t>(file.CountBytesFromCtrlZ());
  view.Notice(notice);
}

// Looks path up, asks before something of its name is replaced and
// creates file there; false, with the outcome that ends the run, where it
// does not go on.
bool CreateOutput(RunStorage& run, CStdioFile& file, const char* path, RunView& view, MessageBoxOwner& questionOwner,
                  FileSystem& fileSystem, RunOutcome& outcome) {
  // A search that could not tell counts as a find: the creation would empty
  // an existing output, so the question is asked rather than skipped, and
  // the user decides.
  const bool mayExist = run.finder.FindFile(path) || run.finder.SearchFailed();
  if (mayExist && AfxMessageBox(questionOwner, kQuestionOverwrite, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    view.Notice(NoticeOf(RunNoticeKind::kOverwriteDeclined, fileSystem.MakeFullPath(path)));
    outcome = RunOutcome::kOverwriteDeclined;
    return false;
  }
  OpenRefusal refusal;
  if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite, &refusal)) {
    view.Notice(NoticeOf(RunNoticeKind::kOutputNotCreated, fileSystem.MakeFullPath(path), refusal));
    view.SetStatusText(kStatusOutputNotCreated);
    outcome = RunOutcome::kOutputNotCreated;
    return false;
  }
  return true;
}

// The pass: the plain one without any option or anything asked by the
// command line, else the one with the options, which may find the rows
// unreadable and give that problem.
KeywordProblem RunPass(RunStorage& run, const NgOptions& options, bool keepRemoved, NgRunReport* report,
                       TextEncoding logEncoding, SimdLevel level, bool& stopped, int64_t& stopLine) {
  const bool counting = report != nullptr && report->counting;
  if (!options.Any() && !keepRemoved && !counting) {
    stopped = FilterRecords(run.input, run.output, run.table, *run.record, level, &stopLine);
    return {};
  }
  RecordCounts counts;
  KeywordProblem problem =
      RunPassWithOptions(options, logEncoding, level, run.table, run.input, run.output,
                         keepRemoved ? &run.removed : nullptr, *run.record, counts, stopped, &stopLine);
  if (report != nullptr) report->counts = counts;
  return problem;
}

}  // namespace

RunOutcome RunRecordFilter(const std::string& droppedPath, RunView& view, MessageBoxOwner& questionOwner,
                           FileSystem& fileSystem, EncodingChoice encoding, SimdLevel level,
                           const NgRunRequest* request, NgRunReport* report) {
  // The members close whatever is open when the run leaves early or unwinds.
  const auto run = std::make_unique<RunStorage>(fileSystem, level);

  const bool outputFits = MakeOutputPath(droppedPath.c_str(), run->outputPath);

  OpenRefusal refusal;
  if (!run->input.Open(droppedPath.c_str(), CStdioFile::modeRead, &refusal)) {
    view.Notice(NoticeOf(RunNoticeKind::kInputNotOpened, droppedPath, refusal));
    view.SetStatusText(kStatusDropFile);
    return RunOutcome::kInputNotOpened;
  }
  const TextEncoding logEncoding = EncodingOf(run->input, encoding, false);
  if (logEncoding == TextEncoding::kUtf16) {
    view.Notice(NoticeOf(RunNoticeKind::kInputIsUtf16, run->input.GetFilePath()));
    view.SetStatusText(kStatusDropFile);
    return RunOutcome::kInputIsUtf16;
  }
  if (!run->keywordFile.Open(kKeywordFileName, CStdioFile::modeRead, &refusal)) {
    const std::string path = fileSystem.MakeFullPath(kKeywordFileName);
    RunNotice notice = NoticeOf(RunNoticeKind::kKeywordFileNotOpened, path, refusal);
    notice.text = FolderOfKeywordFile(path);
    view.Notice(notice);
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileNotOpened;
  }
  const TextEncoding keywordFileEncoding = EncodingOf(run->keywordFile, encoding, true);
  if (keywordFileEncoding == TextEncoding::kUtf16) {
    view.Notice(NoticeOf(RunNoticeKind::kKeywordFileIsUtf16, run->keywordFile.GetFilePath()));
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileIsUtf16;
  }
  // An output name that does not fit is never looked up or made.
  if (!outputFits) {
    view.Notice(NoticeOf(RunNoticeKind::kOutputNameDoesNotFit, run->input.GetFilePath()));
    view.SetStatusText(kStatusOutputNotCreated);
    return RunOutcome::kOutputNotCreated;
  }
  // The file of the records left out, when asked for, follows the output's
  // rules: looked up, asked about, created without following a link.
  const bool keepRemoved = request != nullptr && !request->removedPath.empty();
  RunOutcome refused = RunOutcome::kFinished;
  if (!CreateOutput(*run, run->output, run->outputPath, view, questionOwner, fileSystem, refused) ||
      (keepRemoved &&
       !CreateOutput(*run, run->removed, request->removedPath.c_str(), view, questionOwner, fileSystem, refused))) {
    return refused;
  }

  run->table.count = 0;
  KeywordReport typedReport;
  TypedTextCut cut;
  KeywordReport fileReport;
  AddTypedKeywords(run->table, view.GetKeywordText(), logEncoding, &typedReport, &cut);
  OptionLines optionLines(keywordFileEncoding);
  AddKeywordFileRows(run->table, run->keywordFile, keywordFileEncoding, logEncoding, &fileReport,
                     optionLines.Observer());
  optionLines.Finish();
  TellKeywordReports(view, typedReport, cut, fileReport, run->keywordFile.GetFilePath());
  TellCtrlZ(view, run->keywordFile);
  NgOptions options = optionLines.options();
  if (request != nullptr) MergeNgOptions(options, request->options);

  int64_t stopLine = 0;
  bool stopped = false;
  KeywordProblem problem = optionLines.problem();
  if (problem.kind == KeywordProblem::Kind::kNone) {
    problem = RunPass(*run, options, keepRemoved, report, logEncoding, level, stopped, stopLine);
  }
  if (problem.kind != KeywordProblem::Kind::kNone) {
    // Nothing takes a name: the outputs go unpublished as the run unwinds.
    RunNotice notice = NoticeOf(RunNoticeKind::kKeywordFileUnreadable, run->keywordFile.GetFilePath());
    notice.problem = problem;
    view.Notice(notice);
    view.SetStatusText(kStatusKeywordFileNotOpened);
    return RunOutcome::kKeywordFileUnreadable;
  }
  if (stopped) {
    RunNotice notice = NoticeOf(RunNoticeKind::kRecordLimit, run->input.GetFilePath());
    notice.numbers[0] = stopLine;
    notice.numbers[1] = kRecordLimit;
    view.Notice(notice);
  } else {
    TellCtrlZ(view, run->input);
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
