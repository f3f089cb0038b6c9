// The main dialog IDD_RECORDFILTER_DIALOG: the status line, the keyword box
// and the run button "実行", built from the template in res/.
//
// It takes dropped files anywhere on it, runs the filter on "実行" with
// itself as the run's view and the owner of its question, owns every message
// box of the program, and ends
// on Escape, Ctrl+Break in the box, the close box or Alt+F4 with the code
// IDCANCEL. While a run lasts, its question included, it takes no input.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPushButton>
#include <string>

#include "app/dialog_units.h"
#include "app/keyword_edit.h"
#include "app/status_line.h"
#include "filter/run_command.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

class QMimeData;

namespace kelvane {

class CHelpWindow;

class CRecordFilterDlg : public QDialog, public RunView, public MessageBoxOwner {
 public:
  // Every run opens its files through fileSystem, which must outlive the
  // dialog.
  explicit CRecordFilterDlg(QWidget* parent = nullptr, FileSystem& fileSystem = DefaultFileSystem());
  ~CRecordFilterDlg() override;

  // Shows the dialog modally and gives its end code (IDCANCEL).
  int DoModal();

  // RunView: the status line and the keyword box as a run sees them.
  void SetStatusText(std::string_view sentence) override;
  std::string GetKeywordText() override;

  // MessageBoxOwner: a box owned by the dialog and modal to it, titled with
  // the program's name.
  int ShowMessageBox(std::string_view text, unsigned style) override;

  // The close box, and every other road to a cancel, end with IDCANCEL.
  void reject() override;

  // A file named on the command line: taken as a file manager's drop of it
  // would be, the path made absolute, g_droppedPath set and the drop
  // sentence shown.
  void OpenDocumentFile(const std::string& file);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The handlers.
  void OnInitDialog();
  void OnDropFiles(const QMimeData& drop);
  void OnRun();
  void OnHelp();
  void OnCancel();
  // Runs a command handler as the framework would: a file failure that
  // leaves it is shown in an error box and the dialog stays open. Until
  // both have ended the dialog takes no input, and a command that comes by
  // another road (a click made by an assistive tool) is not started.
  void OnCommand(void (CRecordFilterDlg::*handler)());

  // The controls, found by their resource names (IDC_STATUS, IDC_KEYWORDS,
  // IDC_RUN) as object names.
  CStatusLine m_status;
  CKeywordEdit m_keywordEdit;
  QPushButton m_runButton;
  QIcon m_hIcon;

  // Made at the first F1 and owned by the dialog.
  CHelpWindow* m_helpWindow = nullptr;

  FileSystem& m_fileSystem;
  QFont m_font;
  bool m_initialized = false;
  bool m_inCommand = false;
};

// The dialog font at the template's size on this screen: the template's
// face, or where it is missing the first Japanese face the system has in
// which every status sentence shows whole in the status line, serif faces
// first; where none does, the first one led by a Latin serif face whose
// wider letters give the status line room.
QFont MakeDialogFont(int dpi);

// Whether every status sentence shows whole in the status line of a dialog
// laid out in font.
bool StatusSentencesShowWhole(const QFont& font);

// The base units of a font, from its letters' average width and its height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// Whether a drag offers files, which is all the dialog takes.
bool IsFileDrag(const QMimeData& data);

}  // namespace kelvane
