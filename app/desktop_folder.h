// The folder the desktop menu starts the dialog in.
//
// The dialog reads kelvane.ini from its current directory. Started from a
// menu, that directory is whatever the session had (usually the home
// folder), so the menu entry asks for the user's own folder instead:
// ${XDG_CONFIG_HOME:-~/.config}/kelvane/. On the first start it is made
// with a kelvane.ini that holds only comment lines, so that a first run
// works and removes nothing until keywords are added.
#pragma once

#include <QString>
#include <string>

namespace kelvane {

// The folder: <config>/kelvane, where <config> is $XDG_CONFIG_HOME when it
// is an absolute path, otherwise ~/.config.
QString DesktopFolderPath();

// The bytes of the keyword file written on the first start: comment lines
// in Shift-JIS with CR LF, like every file the program reads.
std::string InitialKeywordFileBytes();

// Makes folder (and its parents) when missing, writes kelvane.ini there
// when no file of that name exists (an existing one is never touched), and
// makes the folder the current directory. On failure gives false with a
// reason in error; the current directory is then unchanged.
bool EnterDesktopFolder(const QString& folder, QString& error);

}  // namespace kelvane
