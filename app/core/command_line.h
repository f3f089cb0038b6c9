// The dialog program's command line:
//   kelvane [--desktop] [FILE]
// FILE is taken as if it had been dropped on the dialog; a second FILE is
// ignored, as the second file of a drop is. --desktop starts the dialog in
// the user's own kelvane folder (see desktop_folder.h), which is how the
// desktop menu starts it; from a terminal the current directory stays.
// kelvane.exe takes the same line, read from the system's UTF-16 command
// line (app/win32/main.cpp); the parsing knows no toolkit and no system.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/user_language.h"

namespace kelvane {

// An option the toolkit takes from the command line itself (Qt's -style
// fusion, --platform xcb, -style=fusion). The dialog's parse steps over
// them, and over the value of one that takes a value, so that they keep
// working when the line is read before the toolkit starts.
struct ToolkitOption {
  const char* name;  // with one dash; two dashes mean the same
  bool takesValue;
};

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

// Parses argv as the program was given it. "--" ends the options; "-" alone
// is a file name. toolkitOptions are stepped over (none on Windows, whose
// dialog has no toolkit of its own).
CCommandLineInfo ParseDialogCommandLine(int argc, const char* const* argv,
                                        std::span<const ToolkitOption> toolkitOptions = {});

// Printed for --help and after a usage error, in the user's language.
const char* DialogUsageText(MessageLanguage language);
// Printed for --version: the program's name and version, in any language.
std::string DialogVersionText();

// Writes text to stdout or stderr the way the program's system wants it.
using StreamWriter = std::function<void(std::FILE* stream, std::string_view text)>;

// --help and --version print their text and give 0; a usage error writes
// "kelvane: unknown option ARG" and the usage on standard error and gives
// 2, both in language. A start that shows the dialog writes nothing and
// gives no status.
std::optional<int> AnswerWithoutDialog(const CCommandLineInfo& info, MessageLanguage language,
                                       const StreamWriter& write);

// Readies theApp for a start that shows the dialog: FILE made absolute
// before the current directory changes, then, for --desktop, the user's
// folder entered by enterDesktopFolder (false with a reason where it
// cannot be, which is told on standard error; the dialog starts all the
// same, in the current directory).
void PrepareDialogStart(const CCommandLineInfo& info, const std::function<bool(std::string& error)>& enterDesktopFolder,
                        const StreamWriter& write);

}  // namespace kelvane
