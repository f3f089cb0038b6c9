// The folder the desktop menu starts the dialog in.
//
// The dialog reads kelvane.ini from its current directory. Started from a
// menu, that directory is whatever the session had (usually the home
// folder), so the menu entry asks for the user's own folder instead:
// ${XDG_CONFIG_HOME:-~/.config}/kelvane/. On the first start it is made
// with a kelvane.ini that holds only comment lines, so that a first run
// works and removes nothing until keywords are added. The Windows dialog
// has its own in app/win32/desktop_folder.h, the same rules on the
// system's calls.
#pragma once

#include <QString>

namespace kelvane {

// The folder: <config>/kelvane, where <config> is $XDG_CONFIG_HOME when it
// is an absolute path, otherwise ~/.config.
QString DesktopFolderPath();

// Makes folder (and its parents) when missing, writes kelvane.ini there
// (kFirstKeywordFile of kelvane/first_keyword_file.h) when no file of that
// name exists (an existing one is never touched), and makes the folder the
// current directory. On failure gives false with a
// reason in error; the current directory is then unchanged.
bool EnterDesktopFolder(const QString& folder, QString& error);

}  // namespace kelvane
