// kelvane-cli: the same run as the dialog's "実行", from a terminal.
//
// Each FILE is dropped in turn (the status line shows the drop sentence),
// then run with the -k keywords as the keyword box's text. The status line's
// text after each run goes to standard output; file failures go to standard
// error and the next FILE still runs.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/messages.h"
#include "cli/ng_messages.h"
#include "cli/terminal_view.h"
#include "filter/ng/ng_run.h"
#include "filter/run_command.h"
#include "filter/status_text.h"
#include "platform/ansi_codepage.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/simd_level.h"
#include "platform/terminal.h"

namespace {

constexpr int kExitFinished = 0;
constexpr int kExitNotFinished = 1;
constexpr int kExitUsage = 2;

// Standard output, which carries the status lines a script reads.
class StatusOutput {
 public:
  void Print(std::string_view text) {
    if (!kelvane::WriteToTerminal(stdout, text)) m_lost = true;
  }

  // A status line that never reached standard output is a failure like any
  // other: a script reading it must not take the exit status 0 for success.
  int Finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || m_lost) {
      kelvane::WriteToTerminal(stderr,
                               std::string("kelvane-cli: ") + kelvane::Tr("cannot write to standard output") + "\n");
      return status == kExitFinished ? kExitNotFinished : status;
    }
    return status;
  }

 private:
  bool m_lost = false;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvane;
  std::setlocale(LC_ALL, "");
  InitMessageCatalog();
  PrepareProcessForFileErrors();
  PrepareStandardStreams();

  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  StatusOutput output;
  CliOptions options;
  std::string error;
  switch (ParseCommandLine(static_cast<int>(arguments.size()), pointers.data(), options, error)) {
    case CliAction::kHelp:
      output.Print(HelpText());
      return output.Finish(kExitFinished);
    case CliAction::kVersion:
      output.Print(VersionText());
      return output.Finish(kExitFinished);
    case CliAction::kUsageError:
      WriteToTerminal(stderr, "kelvane-cli: " + error + "\n" + UsageText());
      return kExitUsage;
    case CliAction::kRun:
      break;
  }

  // The terminal stands in for the dialog: it is the status line, the
  // keyword box and the owner of the overwrite question.
  TerminalView view(KeywordBoxText(options.keywords, LocaleCharset()), options.answer, stdin, stderr,
                    IsInteractive(stdin));

  FileSystem& files = DefaultFileSystem();
  const bool several = options.files.size() > 1;
  // Without an option of its own the run is the dialog's, and the pass the
  // plain one.
  NgRunRequest request;
  request.options = options.ng;
  const bool asks = options.ng.Any() || !options.removed.empty();
  int status = kExitFinished;
  for (const std::string& file : options.files) {
    view.SetStatusText(kStatusDropped);
    // With several FILEs the question says which output it would replace.
    if (several) view.SetQuestionSubject(OutputNameAsGiven(file));
    try {
      const std::string path = files.MakeFullPath(file);
      if (!options.removed.empty()) request.removedPath = files.MakeFullPath(options.removed);
      NgRunReport report;
      report.counting = options.verbose;
      const RunOutcome outcome = RunRecordFilter(path, view, view, files, options.encoding, DetectedSimdLevel(),
                                                 asks ? &request : nullptr, &report);
      if (outcome != RunOutcome::kFinished) status = kExitNotFinished;
      if (options.verbose) {
        const RecordCounts& counts = report.counts;
        WriteToTerminal(stderr,
                        TrFormat(kVerboseText, {file, std::to_string(counts.read), std::to_string(counts.byKeyword),
                                                std::to_string(counts.byAnchor), OutputNameAsGiven(file)}) +
                            "\n");
      }
    } catch (const CFileException& e) {
      WriteToTerminal(stderr, "kelvane-cli: " + FileFailureText(e) + "\n");
      status = kExitNotFinished;
    } catch (const PatternLimitError& e) {
      WriteToTerminal(
          stderr, "kelvane-cli: " +
                      TrFormat(kPatternLimitText, {e.pattern(), files.MakeFullPath(file), std::to_string(e.line())}) +
                      "\n");
      status = kExitNotFinished;
    }
    output.Print((several ? file + ": " : std::string()) + view.status() + "\n");
    std::fflush(stdout);
  }
  return output.Finish(status);
}
