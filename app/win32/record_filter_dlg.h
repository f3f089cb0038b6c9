// The main dialog IDD_RECORDFILTER_DIALOG on the Windows dialog manager: the
// status line, the keyword box and the run button "実行", built from the
// dialog template in the program's resources.
//
// It takes dropped files anywhere on it, runs the filter on "実行" with
// itself as the run's view, owns every message box of the program, opens
// the help page on F1, and ends on Escape, Ctrl+Break in the box, the close
// box or Alt+F4 with the code IDCANCEL. While a run lasts, its question included, it takes no input.
#pragma once

#include <windows.h>
// After <windows.h>, which it builds on.
#include <shellapi.h>

#include "app/win32/help_page.h"
#include "filter/run_command.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

#include <string>
#include <string_view>

namespace kelvane {

class CRecordFilterDlg : public RunView, public MessageBoxOwner {
 public:
  // Every run of the dialog opens its files through fileSystem; F1 opens
  // the help page with openHelpPage.
  explicit CRecordFilterDlg(HWND parent = nullptr, FileSystem& fileSystem = DefaultFileSystem(),
                            HelpPageOpener openHelpPage = OpenInSystemViewer);
  ~CRecordFilterDlg() override;
  CRecordFilterDlg(const CRecordFilterDlg&) = delete;
  CRecordFilterDlg& operator=(const CRecordFilterDlg&) = delete;

  // Builds the window from the template, runs it modally and gives its end
  // code: IDCANCEL, or -1 when the template cannot be loaded.
  int DoModal();

  // RunView: the status line and the keyword box as a run sees them.
  void SetStatusText(std::string_view sentence) override;
  std::string GetKeywordText() override;

  // MessageBoxOwner: a box owned by the dialog and modal to it, titled with
  // the program's name.
  int ShowMessageBox(std::string_view text, unsigned style) override;

  // Takes file as if it had been dropped once the window is there.
  void OpenDocumentFile(const std::string& file);

  // The handlers.
  void OnDropFiles(HDROP drop);
  void OnRun();
  void OnHelp();
  void OnOK();
  void OnCancel();

  // The window and its controls while the dialog is open, else null.
  HWND m_hWnd = nullptr;
  HWND m_status = nullptr;
  HWND m_keywordEdit = nullptr;
  // The icon of group IDR_MAINFRAME at the large and the small icon size;
  // shared with the system, never released.
  HICON m_hIcon = nullptr;
  HICON m_hSmallIcon = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  void OnPaint();
  // The keys the dialog manager would otherwise hand to the focused control.
  bool PreTranslateMessage(const MSG& msg);
  // Runs a command handler as the framework would: a file failure that
  // leaves it is shown in an error box and the dialog stays open.
  void OnCommand(void (CRecordFilterDlg::*handler)());
  void CenterWindow();
  void EndDialog(int result);

  HWND m_parent;
  FileSystem& m_fileSystem;
  HelpPageOpener m_openHelpPage;
  bool m_ended = false;
  int m_result = IDCANCEL;
  bool m_inRun = false;
  bool m_inCommand = false;
  std::string m_fileToOpen;
};

}  // namespace kelvane
