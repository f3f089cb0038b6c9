// kelvane-cli: the same run as the dialog's "実行", from a terminal.
//
// Each FILE is dropped in turn (the status line shows the drop sentence),
// then run with the -k keywords as the keyword box's text. The status line's
// text after each run goes to standard output; file failures go to standard
// error and the next FILE still runs.
#include <clocale>
#include <cstdio>

#include "cli/cli_options.h"
#include "cli/messages.h"
#include "cli/terminal_view.h"
#include "filter/run_command.h"
#include "filter/status_text.h"
#include "platform/ansi_codepage.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"
#include "platform/full_path.h"
#include "platform/process.h"

namespace {

constexpr int kExitFinished = 0;
constexpr int kExitNotFinished = 1;
constexpr int kExitUsage = 2;

// A status line that never reached standard output is a failure like any
// other: a script reading it must not take the exit status 0 for success.
int FinishOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "kelvane-cli: %s\n", kelvane::Tr("cannot write to standard output"));
    return status == kExitFinished ? kExitNotFinished : status;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvane;
  std::setlocale(LC_ALL, "");
  InitMessageCatalog();
  PrepareProcessForFileErrors();

  CliOptions options;
  std::string error;
  switch (ParseCommandLine(argc, argv, options, error)) {
    case CliAction::kHelp:
      std::fputs(HelpText(), stdout);
      return FinishOutput(kExitFinished);
    case CliAction::kVersion:
      std::fputs(VersionText(), stdout);
      return FinishOutput(kExitFinished);
    case CliAction::kUsageError:
      std::fprintf(stderr, "kelvane-cli: %s\n%s", error.c_str(), UsageText());
      return kExitUsage;
    case CliAction::kRun:
      break;
  }

  // The terminal stands in for the dialog: it is the status line, the
  // keyword box and the owner of the overwrite question.
  TerminalView view(KeywordBoxText(options.keywords, LocaleCharset()), options.answer, stdin, stderr,
                    IsInteractive(stdin));

  const bool several = options.files.size() > 1;
  int status = kExitFinished;
  for (const std::string& file : options.files) {
    view.SetStatusText(kStatusDropped);
    try {
      if (RunRecordFilter(MakeFullPath(file), view, view, DefaultFileSystem()) != RunOutcome::kFinished) {
        status = kExitNotFinished;
      }
    } catch (const CFileException& e) {
      std::fprintf(stderr, "kelvane-cli: %s\n", FileFailureText(e).c_str());
      status = kExitNotFinished;
    }
    if (several) std::printf("%s: ", file.c_str());
    std::printf("%s\n", view.status().c_str());
    std::fflush(stdout);
  }
  return FinishOutput(status);
}
