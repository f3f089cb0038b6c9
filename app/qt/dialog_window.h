// The main dialog IDD_RECORDFILTER_DIALOG on Qt 6 Widgets: the status line,
// the keyword box and the run button "実行", built from the template in res/.
//
// The window of CRecordFilterDlg (app/core/record_filter_dlg.h), which decides
// what its events do: it takes dropped files anywhere on it, hands "実行"
// and F1 to the dialog's handlers, shows the boxes and the help page the
// dialog asks for (the page in a help window of its own), and ends on
// Escape, Ctrl+Break in the box, the close box or Alt+F4 with the code
// IDCANCEL. While a run lasts, its question included, it takes no input.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPushButton>
#include <string>

#include "app/core/dialog_units.h"
#include "app/core/record_filter_dlg.h"
#include "app/qt/keyword_edit.h"
#include "app/qt/status_line.h"
#include "platform/file_system.h"

class QMimeData;

namespace kelvane {

class HelpWindow;

class QtDialogWindow : public QDialog, public DialogToolkit {
 public:
  // Every run opens its files through fileSystem, which must outlive the
  // window.
  explicit QtDialogWindow(QWidget* parent = nullptr, FileSystem& fileSystem = DefaultFileSystem());
  ~QtDialogWindow() override;

  // Shows the dialog modally and gives its end code (IDCANCEL).
  int DoModal();

  // DialogToolkit: the status line, the keyword box, a box owned by the
  // window and modal to it, and the help page in the window's own help
  // window.
  void ShowStatusText(std::string_view sentence) override;
  std::string KeywordText() override;
  bool ShowBox(const BoxRequest& request) override;
  std::string HelpPage() override;
  bool ShowHelpPage(const std::string& page, std::string_view html) override;

  // The close box, and every other road to a cancel, end with IDCANCEL.
  void reject() override;

  // A file named on the command line: taken as a drop of it, the path made
  // absolute, g_droppedPath set and the drop sentence shown.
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
  // The events the window handles itself; the rest go to m_dlg.
  void OnInitDialog();
  void OnCancel();

  // What the dialog decides.
  CRecordFilterDlg m_dlg;

  // The controls, found by their resource names (IDC_STATUS, IDC_KEYWORDS,
  // IDC_RUN) as object names.
  StatusLine m_status;
  KeywordEdit m_keywordEdit;
  QPushButton m_runButton;
  QIcon m_hIcon;

  // Made at the first F1 and owned by the window.
  HelpWindow* m_helpWindow = nullptr;

  QFont m_font;
  bool m_initialized = false;
  // Whether the drag over the window now offers a local file.
  bool m_dragOffersFile = false;
};

// The dialog font at the template's size on this screen: the first of the
// template's face and the Japanese faces the system has (serif faces first)
// in which every status sentence shows whole in the status line; where none
// does, the first one led by a Latin serif face whose wider letters give
// the status line room; failing that, the first face alone.
QFont MakeDialogFont(int dpi);

// Whether every status sentence shows whole in the status line of a dialog
// laid out in font.
bool StatusSentencesShowWhole(const QFont& font);

// The base units of a font, from its letters' average width and its height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// The first local file that a drag offers, which is all the dialog takes;
// reads the drag's data once.
bool DroppedFilePath(const QMimeData& data, std::string& path);

}  // namespace kelvane
