// The program file and the names derived from it: the application's name,
// which titles every message box, and the help page F1 shows, with the box
// it shows on both systems where the page cannot be opened.
#pragma once

#include <string>

#include "platform/process.h"  // ProgramFilePath(), the path these names come from

namespace kelvane {

// The file's name without its extension: "/usr/bin/kelvane" gives "kelvane".
std::string ProgramName(const std::string& programPath);

// The help page installed with the program: <prefix>/share/kelvane/help/
// kelvane.html for a program in <prefix>/bin, found from where the program
// is, so that any install prefix works. "/usr/bin/kelvane" gives
// "/usr/bin/../share/kelvane/help/kelvane.html".
std::string HelpPagePath(const std::string& programPath);

// Shown for F1 in an information box where the help page is missing or
// cannot be shown; helpPage is the page's full path.
std::string HelpPageUnavailableText(const std::string& helpPage);

}  // namespace kelvane
