// The application object and the one process-wide value the dialog and the
// run share.
#pragma once

#include <string>

namespace kelvane {

class CRecordFilterDlg;

class CRecordFilterApp {
 public:
  // Shows the main dialog modally as the application's main window and,
  // once it has closed, gives false: there is nothing more to run, and the
  // process ends without entering an event loop of its own.
  bool InitInstance();

  // A file named on the command line: the dialog opens as if it had been
  // dropped on it. Empty for none.
  std::string m_strFileToOpen;

  // The application's main window, set only while the dialog is open. It is
  // the framework's piece and kept for a reader who looks for it; nothing
  // reads it, since the dialog hands itself to each run as its boxes' owner.
  CRecordFilterDlg* m_pMainWnd = nullptr;
};

// The one application object.
extern CRecordFilterApp theApp;

// The full path of the last file dropped on the dialog, the file system's
// own bytes; empty until the first drop. Only the drop handler writes it.
extern std::string g_droppedPath;

}  // namespace kelvane
