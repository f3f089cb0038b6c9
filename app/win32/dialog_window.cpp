#include "app/win32/dialog_window.h"

#include <utility>
#include <vector>

#include "app/core/icon_position.h"
#include "app/core/program_file.h"
#include "app/win32/dialog_font.h"
#include "app/win32/dialog_text.h"
#include "app/win32/help_page.h"
#include "platform/wide_string.h"
#include "res/dialog_template.h"

namespace kelvane {
namespace {

HINSTANCE ProgramInstance() { return GetModuleHandleW(nullptr); }

bool IsKeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

// The dialog's window, built modeless from its template with the face
// chosen for it (dialog_font.h); null when the template cannot be loaded.
HWND CreateMainDialog(HWND parent, DLGPROC proc, LPARAM param) {
  const HINSTANCE instance = ProgramInstance();
  const HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(IDD_RECORDFILTER_DIALOG), RT_DIALOG);
  const HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return nullptr;
  const std::vector<BYTE> chosen = TemplateWithFace({bytes, SizeofResource(instance, resource)}, ChooseDialogFace());
  // A template the face cannot be put into is shown as it stands.
  const auto* dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEW>(chosen.empty() ? bytes : chosen.data());
  return CreateDialogIndirectParamW(instance, dialogTemplate, parent, proc, param);
}

}  // namespace

Win32DialogWindow::Win32DialogWindow(HWND parent, FileSystem& fileSystem, HelpPageOpener openHelpPage)
    : m_dlg(*this, fileSystem), m_parent(parent), m_openHelpPage(std::move(openHelpPage)) {
  const HINSTANCE instance = ProgramInstance();
  m_hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
  // The group's own small image, drawn for that size, rather than the large
  // one shrunk.
  m_hSmallIcon =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  if (m_hSmallIcon == nullptr) m_hSmallIcon = m_hIcon;
}

Win32DialogWindow::~Win32DialogWindow() {
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

int Win32DialogWindow::DoModal() {
  m_ended = false;
  m_result = IDCANCEL;
  // Built modeless and run by a loop of the dialog's own, so that the keys
  // the dialog takes itself are seen before the dialog manager hands them to
  // a control. The window shows itself once it is initialised.
  const HWND window = CreateMainDialog(m_parent, DialogProc, reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return -1;
  if (m_parent != nullptr) EnableWindow(m_parent, FALSE);
  MSG msg;
  // A window destroyed by any other road ends the loop too.
  while (!m_ended && m_hWnd != nullptr) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // A quit request belongs to the loop outside: hand it on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (PreTranslateMessage(msg)) continue;
    if (IsDialogMessageW(m_hWnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (m_parent != nullptr) EnableWindow(m_parent, TRUE);
  if (m_hWnd != nullptr) {
    ShowWindow(m_hWnd, SW_HIDE);
    DestroyWindow(m_hWnd);
  }
  return m_result;
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dlg = reinterpret_cast<Win32DialogWindow*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    dlg->m_hWnd = hWnd;
    return dlg->OnInitDialog();
  }
  auto* dlg = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (dlg == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    dlg->m_hWnd = nullptr;
    dlg->m_status = nullptr;
    dlg->m_keywordEdit = nullptr;
    SetWindowLongPtrW(hWnd, DWLP_USER, 0);
    return FALSE;
  }
  return dlg->OnMessage(message, wParam, lParam);
}

INT_PTR Win32DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (!IsIconic(m_hWnd)) return FALSE;
      OnPaint();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_RUN:
          if (HIWORD(wParam) == BN_CLICKED) m_dlg.OnRun();
          return TRUE;
        case IDOK:
          OnOK();
          return TRUE;
        case IDCANCEL:
          OnCancel();
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      // The close box, Close in the window menu and Alt+F4; the keyword box
      // itself also asks for this when it is given Escape.
      OnCancel();
      return TRUE;
    default:
      (void)lParam;
      return FALSE;
  }
}

BOOL Win32DialogWindow::OnInitDialog() {
  m_status = GetDlgItem(m_hWnd, IDC_STATUS);
  m_keywordEdit = GetDlgItem(m_hWnd, IDC_KEYWORDS);
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
  DragAcceptFiles(m_hWnd, TRUE);
  if (!m_fileToOpen.empty()) m_dlg.OpenDocumentFile(m_fileToOpen);
  // No position in the template and no owner: centred on the work area of
  // the screen the window opens on, before it is first shown.
  CenterWindow();
  // The dialog manager puts the focus on the first control with a tab stop,
  // the keyword box.
  return TRUE;
}

void Win32DialogWindow::CenterWindow() {
  RECT window;
  if (!GetWindowRect(m_hWnd, &window)) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& area = monitor.rcWork;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Win32DialogWindow::PreTranslateMessage(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (m_hWnd == nullptr || (msg.hwnd != m_hWnd && !IsChild(m_hWnd, msg.hwnd))) return false;
  // A multi-line box takes Escape and Ctrl+Break itself, and the template
  // has no cancel button to take them instead: the dialog ends here before
  // the box sees them.
  if ((msg.wParam == VK_ESCAPE || msg.wParam == VK_CANCEL) && msg.hwnd == m_keywordEdit) {
    OnCancel();
    return true;
  }
  if (msg.wParam == VK_F1 && !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) {
    m_dlg.OnHelp();
    return true;
  }
  return false;
}

void Win32DialogWindow::ShowStatusText(std::string_view sentence) {
  if (m_status == nullptr) return;
  // The system tells screen readers of every text set, the same sentence
  // again included: each drop and each outcome is news.
  SetWindowTextW(m_status, Utf8ToWide(sentence).c_str());
}

std::string Win32DialogWindow::KeywordText() {
  if (m_keywordEdit == nullptr) return {};
  // The box keeps its line breaks as CR LF, which is what a run expects.
  return KeywordBoxBytes(WindowText(m_keywordEdit));
}

bool Win32DialogWindow::ShowBox(const BoxRequest& box) {
  UINT flags = box.yesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK;
  switch (box.icon) {
    case BoxIcon::kQuestion:
      flags |= MB_ICONQUESTION;
      break;
    case BoxIcon::kStop:
      flags |= MB_ICONSTOP;
      break;
    case BoxIcon::kInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case BoxIcon::kNone:
      break;
  }
  return MessageBoxW(m_hWnd, Utf8ToWide(box.text).c_str(), Utf8ToWide(box.title).c_str(), flags) == IDYES;
}

void Win32DialogWindow::OnDropFiles(HDROP drop) {
  m_dlg.OnDropFiles(FirstDroppedFile(drop));
  DragFinish(drop);
}

void Win32DialogWindow::OpenDocumentFile(const std::string& file) { m_fileToOpen = file; }

std::string Win32DialogWindow::HelpPage() { return HelpPageBesideProgram(ProgramFilePath()); }

bool Win32DialogWindow::ShowHelpPage(const std::string& page, std::string_view) {
  // The viewer reads the page itself; the dialog has found it there.
  return m_openHelpPage && m_openHelpPage(page);
}

void Win32DialogWindow::OnOK() { EndDialog(IDOK); }

void Win32DialogWindow::OnCancel() { EndDialog(IDCANCEL); }

void Win32DialogWindow::EndDialog(int result) {
  m_result = result;
  m_ended = true;
}

void Win32DialogWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const IconOrigin origin = MinimizedIconOrigin(client.right - client.left, client.bottom - client.top,
                                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DrawIcon(dc, origin.x, origin.y, m_hIcon);
  EndPaint(m_hWnd, &paint);
}

int DoModalMainDialog(const std::string& fileToOpen) {
  Win32DialogWindow window;
  if (!fileToOpen.empty()) window.OpenDocumentFile(fileToOpen);
  return window.DoModal();
}

}  // namespace kelvane
