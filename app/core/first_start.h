// The user's own folder on a start from the desktop's menu: made on the
// first start with a kelvane.ini of comment lines, then entered, so that the
// dialog finds its keyword file there. The flow is the same on every
// system, on the file seam; each front end only names the folder
// (app/qt/desktop_folder.h, app/win32/desktop_folder.h).
#pragma once

#include <string>

#include "platform/file_system.h"

namespace kelvane {

// Makes folder (and its parents) when missing, writes kelvane.ini there
// (kFirstKeywordFile of kelvane/first_keyword_file.h) when nothing of that
// name exists (an existing file, folder or link is the user's and never
// touched; the run reports what it finds), and makes the folder the current
// directory, all through fileSystem. A kelvane.ini that is made but not
// written whole is removed again. On failure gives false with a reason in
// error; the current directory is then unchanged. An empty folder is the
// system naming none.
bool EnterDesktopFolder(const std::string& folder, FileSystem& fileSystem, std::string& error);

}  // namespace kelvane
