// The folder the Start-menu shortcut starts kelvane.exe in (--desktop).
//
// The dialog reads kelvane.ini from its current directory. Started from the
// menu, that directory is whatever the shortcut or the shell gave, so the
// shortcut asks for the user's own folder instead: %APPDATA%\kelvane, the
// roaming application data of whoever runs the program. On the first start
// it is made with a kelvane.ini that holds only comment lines, so that a
// first run works and removes nothing until keywords are added; each account
// gets its own on its own first start, whoever installed the program.
//
// The flow is app/first_start.h's, as the Linux dialog's is
// (app/desktop_folder.h, on the toolkit's calls). This one gives it the
// system's calls directly, beside the rest of the Windows dialog, rather
// than through platform/: it is the start-up of this one program, and
// nothing below the front ends has a use for a folder of the desktop's.
#pragma once

#include <string>

namespace kelvane {

// The folder as UTF-8: <roaming application data>\kelvane. Empty when the
// system names no roaming application data folder.
std::string DesktopFolderPath();

// EnterDesktopFolder of app/first_start.h on the system's calls: folder
// made, its first kelvane.ini written where nothing of that name is, and
// entered; false with a reason in error otherwise (also for an empty
// folder, where the system names none).
bool EnterDesktopFolder(const std::string& folder, std::string& error);

}  // namespace kelvane
