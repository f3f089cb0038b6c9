#include "app/record_filter_app.h"

#include <QMimeData>

#include "app/drop_path.h"
#include "app/record_filter_dlg.h"
#include "platform/full_path.h"

namespace kelvane {

// Made in this order before main runs: the application, then the path.
CRecordFilterApp theApp;
std::string g_droppedPath;

void OpenFileAsDropped(CRecordFilterDlg& dlg, const std::string& file) {
  QMimeData drop;
  drop.setData(QStringLiteral("text/uri-list"),
               QByteArray::fromStdString(FileUriList(MakeFullPath(file))));
  dlg.OnDropFiles(drop);
}

bool CRecordFilterApp::InitInstance() {
  CRecordFilterDlg dlg;
  m_pMainWnd = &dlg;
  if (!m_strFileToOpen.empty()) OpenFileAsDropped(dlg, m_strFileToOpen);
  dlg.DoModal();  // the end code tells nothing more: the dialog only ends by IDCANCEL
  m_pMainWnd = nullptr;
  return false;
}

}  // namespace kelvane
