// The command line of kelvane-cli (its synopsis heads UsageText), parsed
// the way getopt_long parses it (options may follow files, "--" ends them,
// "-" is a file name), all of it before the first run.
#pragma once

#include <string>
#include <vector>

namespace kelvane {

enum class OverwriteAnswer {
  kAsk,  // on the terminal when standard input is one, otherwise No
  kYes,
  kNo,
};

struct CliOptions {
  std::vector<std::string> keywords;  // as typed, in the locale's charset
  OverwriteAnswer answer = OverwriteAnswer::kAsk;
  std::vector<std::string> files;     // as given
};

enum class CliAction {
  kRun,
  kHelp,
  kVersion,
  kUsageError,
};

// Parses argv into options. For kUsageError, error holds a one-line reason
// (UTF-8) for the usage text.
CliAction ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& error);

// Texts printed by --help, --version and after a usage error.
const char* HelpText();
const char* VersionText();
const char* UsageText();

}  // namespace kelvane
