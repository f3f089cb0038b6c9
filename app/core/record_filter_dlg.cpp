#include "app/core/record_filter_dlg.h"

#include <memory>
#include <utility>

#include "app/core/program_file.h"
#include "app/core/record_filter_app.h"
#include "filter/ng/ng_matcher.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"

namespace kelvane {
namespace {

// The bytes of the regular file at path; false where there is none or it
// cannot be read to its end.
bool ReadWholeFile(FileSystem& fileSystem, const std::string& path, std::string& bytes) {
  const std::unique_ptr<OsFile> file = fileSystem.OpenForReading(path.c_str());
  if (file == nullptr) return false;
  char block[16 * 1024];
  for (;;) {
    const OsResult got = file->Read(block, sizeof block);
    if (got.osError != 0) return false;
    if (got.bytes == 0) break;
    bytes.append(block, got.bytes);
  }
  return file->Close() == 0;
}

}  // namespace

BoxRequest BoxFor(std::string_view text, unsigned style) {
  BoxRequest box;
  box.title = ProgramName(ProgramFilePath());
  box.text = std::string(text);
  box.yesNo = IsYesNoBox(style);
  if (style & MB_ICONQUESTION) {
    box.icon = BoxIcon::kQuestion;
  } else if (style & MB_ICONSTOP) {
    box.icon = BoxIcon::kStop;
  } else if (style & MB_ICONINFORMATION) {
    box.icon = BoxIcon::kInformation;
  }
  return box;
}

CRecordFilterDlg::CRecordFilterDlg(DialogToolkit& toolkit, FileSystem& fileSystem)
    : m_toolkit(toolkit), m_fileSystem(fileSystem) {}

void CRecordFilterDlg::OnRun() { OnCommand(&CRecordFilterDlg::Run); }

void CRecordFilterDlg::OnHelp() { OnCommand(&CRecordFilterDlg::ShowHelp); }

void CRecordFilterDlg::OnCommand(void (CRecordFilterDlg::*handler)()) {
  // The error box belongs to the command: until it is closed the dialog
  // takes no command either.
  if (m_inCommand) return;
  m_inCommand = true;
  try {
    (this->*handler)();
  } catch (const CFileException& e) {
    ShowMessageBox(e.GetErrorMessage(), MB_OK | MB_ICONSTOP);
  } catch (const PatternLimitError& e) {
    // A pattern of kelvane.ini that a log drove past its limits fails the
    // run as a file does: the status line stays as it was.
    ShowMessageBox(PatternLimitMessage(e, g_droppedPath), MB_OK | MB_ICONSTOP);
  }
  m_inCommand = false;
}

void CRecordFilterDlg::Run() { RunRecordFilter(g_droppedPath, *this, *this, m_fileSystem); }

void CRecordFilterDlg::ShowHelp() {
  const std::string page = m_toolkit.HelpPage();
  std::string html;
  if (ReadWholeFile(m_fileSystem, page, html) && m_toolkit.ShowHelpPage(page, html)) return;
  ShowMessageBox(HelpPageUnavailableText(page), MB_OK | MB_ICONINFORMATION);
}

void CRecordFilterDlg::OnDropFiles(std::string path) {
  if (m_inCommand) return;
  g_droppedPath = std::move(path);
  SetStatusText(kStatusDropped);
}

void CRecordFilterDlg::OpenDocumentFile(const std::string& file) { OnDropFiles(m_fileSystem.MakeFullPath(file)); }

void CRecordFilterDlg::SetStatusText(std::string_view sentence) { m_toolkit.ShowStatusText(sentence); }

std::string CRecordFilterDlg::GetKeywordText() { return m_toolkit.KeywordText(); }

int CRecordFilterDlg::ShowMessageBox(std::string_view text, unsigned style) {
  const BoxRequest box = BoxFor(text, style);
  const bool yes = m_toolkit.ShowBox(box);
  if (!box.yesNo) return IDOK;
  return yes ? IDYES : IDNO;
}

}  // namespace kelvane
