// The main dialog IDD_RECORDFILTER_DIALOG on the Windows dialog manager: the
// status line, the keyword box and the run button "実行", built from the
// dialog template in the program's resources.
//
// The window of CRecordFilterDlg (app/core/record_filter_dlg.h), which decides
// what its messages do: it takes dropped files anywhere on it, hands "実行"
// and F1 to the dialog's handlers, shows the boxes the dialog asks for and
// the help page in the system's viewer, and ends on Escape, Ctrl+Break in
// the box, the close box or Alt+F4 with the code IDCANCEL. While a run
// lasts, its question included, it takes no input.
#pragma once

#include <windows.h>
// After <windows.h>, which it builds on.
#include <shellapi.h>

#include "app/core/record_filter_dlg.h"
#include "app/win32/help_page.h"
#include "platform/file_system.h"

#include <string>
#include <string_view>

namespace kelvane {

class Win32DialogWindow : public DialogToolkit {
 public:
  // Every run of the dialog opens its files through fileSystem; F1 opens
  // the help page with openHelpPage.
  explicit Win32DialogWindow(HWND parent = nullptr, FileSystem& fileSystem = DefaultFileSystem(),
                             HelpPageOpener openHelpPage = OpenInSystemViewer);
  ~Win32DialogWindow() override;
  Win32DialogWindow(const Win32DialogWindow&) = delete;
  Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

  // Builds the window from the template, runs it modally and gives its end
  // code: IDCANCEL, or -1 when the template cannot be loaded.
  int DoModal();

  // Takes file as if it had been dropped once the window is there.
  void OpenDocumentFile(const std::string& file);

  // DialogToolkit: the status line, the keyword box, a box owned by the
  // window and modal to it, and the help page beside the program in the
  // system's viewer.
  void ShowStatusText(std::string_view sentence) override;
  std::string KeywordText() override;
  bool ShowBox(const BoxRequest& box) override;
  std::string HelpPage() override;
  bool ShowHelpPage(const std::string& page, std::string_view html) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  void OnPaint();
  void OnDropFiles(HDROP drop);
  void OnOK();
  void OnCancel();
  // The keys the dialog manager would otherwise hand to the focused control.
  bool PreTranslateMessage(const MSG& msg);
  void CenterWindow();
  void EndDialog(int result);

  // What the dialog decides.
  CRecordFilterDlg m_dlg;

  // The window and its controls while the dialog is open, else null.
  HWND m_hWnd = nullptr;
  HWND m_status = nullptr;
  HWND m_keywordEdit = nullptr;
  // The icon of group IDR_MAINFRAME at the large and the small icon size;
  // shared with the system, never released.
  HICON m_hIcon = nullptr;
  HICON m_hSmallIcon = nullptr;

  HWND m_parent;
  HelpPageOpener m_openHelpPage;
  bool m_ended = false;
  int m_result = IDCANCEL;
  std::string m_fileToOpen;
};

}  // namespace kelvane
