// The program file and the names derived from it: the application's name,
// which titles every message box, the help file F1 asks for where the
// platform has a help viewer, and the help page the Linux dialog opens.
#pragma once

#include <string>

#include "platform/process.h"  // ProgramFilePath(), the path these names come from

namespace kelvane {

// The file's name without its extension: "/usr/bin/kelvane" gives "kelvane".
std::string ProgramName(const std::string& programPath);

// The program's path with its extension replaced by ".HLP" (added where it
// has none): "/usr/bin/kelvane" gives "/usr/bin/kelvane.HLP".
std::string HelpFilePath(const std::string& programPath);

// The help page installed with the program: <prefix>/share/kelvane/help/
// kelvane.html for a program in <prefix>/bin, found from where the program
// is, so that any install prefix works. "/usr/bin/kelvane" gives
// "/usr/bin/../share/kelvane/help/kelvane.html".
std::string HelpPagePath(const std::string& programPath);

// Shown for F1: no viewer for the help file the command asks for exists on
// the platforms the program runs on.
std::string HelpUnavailableText(const std::string& helpFile);

}  // namespace kelvane
