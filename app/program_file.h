// The program file and the names derived from it: the application's name,
// which titles every message box, and the help file F1 asks for.
#pragma once

#include <string>

#include "platform/process.h"  // ProgramFilePath(), the path these names come from

namespace kelvane {

// The file's name without its extension: "/usr/bin/kelvane" gives "kelvane".
std::string ProgramName(const std::string& programPath);

// The program's path with its extension replaced by ".HLP" (added where it
// has none): "/usr/bin/kelvane" gives "/usr/bin/kelvane.HLP".
std::string HelpFilePath(const std::string& programPath);

// Shown for F1: no viewer for the help file the command asks for exists on
// the platforms the program runs on.
std::string HelpUnavailableText(const std::string& helpFile);

}  // namespace kelvane
