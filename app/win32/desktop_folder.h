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
// The flow is app/core/first_start.h's, on the file seam, as the Linux
// dialog's is (app/qt/desktop_folder.h): only the folder's name is the
// Windows dialog's own.
#pragma once

#include <string>

namespace kelvane {

// The folder as UTF-8: <roaming application data>\kelvane. Empty when the
// system names no roaming application data folder.
std::string DesktopFolderPath();

// EnterDesktopFolder of app/core/first_start.h on the system's files: folder
// made, its first kelvane.ini written where nothing of that name is, and
// entered; false with a reason in error otherwise (also for an empty
// folder, where the system names none).
bool EnterDesktopFolder(const std::string& folder, std::string& error);

}  // namespace kelvane
