// The application object and the one process-wide value the dialog and the
// run share.
#pragma once

#include <string>

namespace kelvane {

class CRecordFilterApp {
 public:
  // Shows the main dialog modally as the application's main window and,
  // once it has closed, gives false: there is nothing more to run, and the
  // process ends without entering an event loop of its own.
  bool InitInstance();

  // A file named on the command line: the dialog opens as if it had been
  // dropped on it. Empty for none.
  std::string m_strFileToOpen;
};

// Shows the main dialog of the front end the program is built with, modally,
// with fileToOpen (empty for none) taken as dropped, and gives its end code
// once it has closed. Each front end defines it beside its window
// (app/qt/dialog_window.cpp, app/win32/dialog_window.cpp). The dialog owns
// every box of the program itself, so the application keeps no main window.
int DoModalMainDialog(const std::string& fileToOpen);

// The one application object.
extern CRecordFilterApp theApp;

// The full path of the last file dropped on the dialog, the file system's
// own bytes; empty until the first drop. Only the drop handler writes it.
extern std::string g_droppedPath;

}  // namespace kelvane
