#include "app/core/record_filter_app.h"

namespace kelvane {

// Made in this order before main runs: the application, then the path.
CRecordFilterApp theApp;
std::string g_droppedPath;

bool CRecordFilterApp::InitInstance() {
  DoModalMainDialog(m_strFileToOpen);  // the end code tells nothing more: the dialog only ends by IDCANCEL
  return false;
}

}  // namespace kelvane
