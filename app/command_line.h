// The dialog program's command line:
//   kelvane [--desktop] [FILE]
// FILE is taken as if it had been dropped on the dialog; a second FILE is
// ignored, as the second file of a drop is. --desktop starts the dialog in
// the user's own kelvane folder (see desktop_folder.h), which is how the
// desktop menu starts it; from a terminal the current directory stays.
// kelvane.exe takes the same line, read from the system's UTF-16 command
// line (app/win32/main.cpp); the parsing knows no toolkit and no system.
#pragma once

#include <string>

namespace kelvane {

struct CCommandLineInfo {
  enum class Action {
    kShowDialog,
    kHelp,
    kVersion,
    kUsageError,
  };
  Action m_action = Action::kShowDialog;
  bool m_bDesktopFolder = false;
  // The file system's bytes as given, relative or not; empty for none.
  std::string m_strFileName;
  // For kUsageError: the argument that was not understood.
  std::string m_strError;
};

// Parses argv (the toolkit's own options already taken out). "--" ends the
// options; "-" alone is a file name.
CCommandLineInfo ParseDialogCommandLine(int argc, const char* const* argv);

// Printed for --help, --version and after a usage error.
const char* DialogUsageText();
std::string DialogVersionText();

}  // namespace kelvane
