// The command line of kelvane-cli (its synopsis heads UsageText), parsed
// the way getopt_long parses it (options may follow files, "--" ends them,
// "-" is a file name), all of it before the first run.
#pragma once

#include <string>
#include <vector>

#include "cli/messages.h"
#include "filter/ng/ng_options.h"
#include "filter/run_command.h"

namespace kelvane {

enum class OverwriteAnswer {
  kAsk,  // on the terminal when standard input is one, otherwise No
  kYes,
  kNo,
};

struct CliOptions {
  std::vector<std::string> keywords;  // as typed, in the locale's charset
  OverwriteAnswer answer = OverwriteAnswer::kAsk;
  EncodingChoice encoding = EncodingChoice::kAuto;  // --encoding=auto|cp932|utf-8
  std::vector<std::string> files;                   // as given
  NgOptions ng;                                     // --fold, --kana, --regex, --chain[=N]
  std::string removed;                              // --removed=FILE, as given
  bool verbose = false;                             // -v, --verbose
};

enum class CliAction {
  kRun,
  kHelp,
  kVersion,
  kUsageError,
};

// Parses argv into options. For kUsageError, error holds a one-line reason
// (UTF-8) for the usage text, one of the k...Reason texts below.
CliAction ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& error);

// The reasons of a usage error. An unknown option's reason names the option
// after kUnknownOptionReason: "-x" for a short one, the argument as given
// for a long one.
// They are the messages' English originals; ParseCommandLine gives them in
// the locale's language (cli/messages.h).
inline constexpr const char* kMissingValueReason = TrNoop("option -k needs a value");
inline constexpr const char* kUnknownOptionReason = TrNoop("unknown option: ");
inline constexpr const char* kYesAndNoReason = TrNoop("-y and -n cannot be given together");
inline constexpr const char* kNoFileReason = TrNoop("no FILE given");
inline constexpr const char* kMissingEncodingReason = TrNoop("option --encoding needs a value");
// Followed by the value given.
inline constexpr const char* kBadEncodingReason = TrNoop("--encoding must be auto, cp932 or utf-8, not: ");
inline constexpr const char* kBadChainReason = TrNoop("--chain takes N from 1 to 9, not: ");
inline constexpr const char* kMissingRemovedReason = TrNoop("option --removed needs a value");
inline constexpr const char* kRemovedWithSeveralReason = TrNoop("--removed takes one FILE only");

// Texts printed by --help, --version and after a usage error.
const char* HelpText();
const char* VersionText();
const char* UsageText();

}  // namespace kelvane
