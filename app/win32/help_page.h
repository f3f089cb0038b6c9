// The help page shipped with kelvane.exe, where F1 finds it and how it is
// opened.
#pragma once

#include <functional>
#include <string>

namespace kelvane {

// The page the zip and the installer lay out beside the program:
// help\kelvane.html in the program's folder, so that it is found wherever
// the folder was unpacked or installed. "C:\Program Files\kelvane\kelvane.exe"
// gives "C:\Program Files\kelvane\help\kelvane.html".
std::string HelpPageBesideProgram(const std::string& programPath);

// Opens a page in a viewer; false when none opened it.
using HelpPageOpener = std::function<bool(const std::string& page)>;

// The system's own viewer of the page's kind (the shell's "open" verb).
bool OpenInSystemViewer(const std::string& page);

}  // namespace kelvane
