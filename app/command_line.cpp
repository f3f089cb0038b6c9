/*
 * Turns the arguments into a CCommandLineInfo in one pass from left to right, and supplies the
 * texts for help, version and usage errors. Parsing prints nothing and never exits: the outcome is
 * left in m_action for the caller to act on.
 */
#include "app/command_line.h"

#include <string_view>

#include "kelvane/version.h"

namespace kelvane {

CCommandLineInfo ParseDialogCommandLine(int argc, const char* const* argv) {
  CCommandLineInfo info;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--desktop") {
        info.m_bDesktopFolder = true;
      } else if (arg == "--help" || arg == "-h") {
        // The first of --help and --version wins, since the second finds m_action already changed.
        if (info.m_action == CCommandLineInfo::Action::kShowDialog) info.m_action = CCommandLineInfo::Action::kHelp;
      } else if (arg == "--version") {
        if (info.m_action == CCommandLineInfo::Action::kShowDialog) info.m_action = CCommandLineInfo::Action::kVersion;
      } else {
        // Unlike the two above, this replaces an earlier --help or --version, and the arguments
        // after it stay unread.
        info.m_action = CCommandLineInfo::Action::kUsageError;
        info.m_strError = arg;
        return info;
      }
      continue;
    }
    // Only the first file counts, as only the first file of a drop does.
    if (info.m_strFileName.empty()) info.m_strFileName = arg;
  }
  return info;
}

const char* DialogUsageText() {
  return "Usage: kelvane [--desktop] [FILE]\n"
         "Opens the dialog; FILE is taken as if it had been dropped on it.\n"
         "  --desktop  start in ${XDG_CONFIG_HOME:-~/.config}/kelvane/, made with a\n"
         "             kelvane.ini of comment lines on first start\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "See kelvane(1).\n";
}

std::string DialogVersionText() { return std::string("kelvane ") + kVersionDotted + "\n"; }

}  // namespace kelvane
