// What the main dialog decides, on no toolkit: the run on "実行" with its
// file failures caught into an error box, the command guard that keeps a
// second command out while one (or its box) is under way, a drop's path
// into g_droppedPath and the status line, F1's help page or the box that
// names it, and the message box's buttons, icon and title.
//
// CRecordFilterDlg is the dialog of the design, its handlers and all;
// its window is a toolkit's (QtDialogWindow in app/qt/dialog_window.h,
// Win32DialogWindow in app/win32/dialog_window.h), which owns it, maps its
// own events to the handlers here and shows what they ask for through
// DialogToolkit.
#pragma once

#include <string>
#include <string_view>

#include "filter/run_command.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

namespace kelvane {

// The icon a message box shows.
enum class BoxIcon { kNone, kQuestion, kStop, kInformation };

// A message box as the toolkit is asked to show it: owned by the dialog
// and modal to it, titled, with the buttons OK alone or Yes and No (Yes the
// default; Escape and the close box answer No where the toolkit offers
// them).
struct BoxRequest {
  std::string title;
  std::string text;  // UTF-8
  BoxIcon icon = BoxIcon::kNone;
  bool yesNo = false;
};

// The box for text in a style: its title (the program's name), text,
// buttons and icon, the question's icon before the stop sign before the
// information sign where a style names more than one.
BoxRequest BoxFor(std::string_view text, unsigned style);

// What the dialog asks of its window. Every call is made on the GUI thread
// while the window exists.
class DialogToolkit {
 public:
  virtual ~DialogToolkit() = default;
  // Writes sentence (UTF-8) to the status line. The same sentence again is
  // news too: a screen reader is told of it.
  virtual void ShowStatusText(std::string_view sentence) = 0;
  // The keyword box's text as UTF-8, its line breaks as CR LF.
  virtual std::string KeywordText() = 0;
  // Shows box and waits for it; true when Yes was chosen (a box that could
  // not be shown answers No).
  virtual bool ShowBox(const BoxRequest& box) = 0;
  // The help page where this front end's install lays it out.
  virtual std::string HelpPage() = 0;
  // Shows page its way; html is what the page holds, read through the
  // dialog's FileSystem. False when nothing would show it.
  virtual bool ShowHelpPage(const std::string& page, std::string_view html) = 0;
};

class CRecordFilterDlg : public RunView, public MessageBoxOwner {
 public:
  // toolkit and fileSystem must outlive the dialog; every run opens its
  // files through fileSystem.
  CRecordFilterDlg(DialogToolkit& toolkit, FileSystem& fileSystem);
  CRecordFilterDlg(const CRecordFilterDlg&) = delete;
  CRecordFilterDlg& operator=(const CRecordFilterDlg&) = delete;

  // The handlers the window maps its events to.
  // "実行": a run on g_droppedPath with the dialog as its view and the
  // owner of its question.
  void OnRun();
  // F1: the help page read through the FileSystem and shown, or an
  // information box that names it where it is missing, cannot be read or
  // is not shown.
  void OnHelp();
  // The first file of a drop, as the file system's bytes: it replaces
  // g_droppedPath and the status line says so. A drop that arrives while a
  // command or its box is under way is not taken: that run works on the
  // path it started with.
  void OnDropFiles(std::string path);

  // A file named on the command line, taken as a drop of it once the
  // window can show the sentence: made absolute first.
  void OpenDocumentFile(const std::string& file);

  // True while a command or the box it shows is under way: the window takes
  // no input then.
  bool InCommand() const { return m_inCommand; }

  // RunView: the status line and the keyword box as a run sees them.
  void SetStatusText(std::string_view sentence) override;
  std::string GetKeywordText() override;

  // MessageBoxOwner: every box of the program, titled with its name.
  int ShowMessageBox(std::string_view text, unsigned style) override;

 private:
  // Runs a command handler as the framework would: a file failure that
  // leaves it is shown in an error box, and the dialog stays open. A
  // command that comes while another (or its box) is under way, by any
  // road, is not started.
  void OnCommand(void (CRecordFilterDlg::*handler)());
  void Run();
  void ShowHelp();

  DialogToolkit& m_toolkit;
  FileSystem& m_fileSystem;
  bool m_inCommand = false;
};

}  // namespace kelvane
