// The folder the desktop menu starts the dialog in.
//
// The dialog reads kelvane.ini from its current directory. Started from a
// menu, that directory is whatever the session had (usually the home
// folder), so the menu entry asks for the user's own folder instead:
// ${XDG_CONFIG_HOME:-~/.config}/kelvane/. On the first start it is made
// with a kelvane.ini that holds only comment lines, so that a first run
// works and removes nothing until keywords are added. The flow is
// app/core/first_start.h's, on the toolkit's calls here; the Windows dialog's
// is in app/win32/desktop_folder.h, on the system's calls.
#pragma once

#include <QString>

namespace kelvane {

// The folder: <config>/kelvane, where <config> is $XDG_CONFIG_HOME when it
// is an absolute path, otherwise ~/.config.
QString DesktopFolderPath();

// EnterDesktopFolder of app/core/first_start.h on the system's files: folder
// made, its first kelvane.ini written where nothing of that name is, and
// entered; false with a reason in error otherwise.
bool EnterDesktopFolder(const QString& folder, QString& error);

}  // namespace kelvane
