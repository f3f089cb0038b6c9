#include "app/record_filter_app.h"

#ifdef _WIN32
#include "app/win32/record_filter_dlg.h"
#else
#include "app/record_filter_dlg.h"
#endif

namespace kelvane {

// Made in this order before main runs: the application, then the path.
CRecordFilterApp theApp;
std::string g_droppedPath;

bool CRecordFilterApp::InitInstance() {
  CRecordFilterDlg dlg;
  m_pMainWnd = &dlg;
  if (!m_strFileToOpen.empty()) dlg.OpenDocumentFile(m_strFileToOpen);
  dlg.DoModal();  // the end code tells nothing more: the dialog only ends by IDCANCEL
  m_pMainWnd = nullptr;
  return false;
}

}  // namespace kelvane
