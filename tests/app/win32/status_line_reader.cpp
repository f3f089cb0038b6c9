// Reads the Windows dialog's status line from another process: the line's
// text each time it has changed, one a line, from the first text seen on.
//
//   status_line_reader.exe LOG
//
// Looks every few milliseconds for a window captioned as the dialog, reads
// its control IDC_STATUS as any other program can (WM_GETTEXT), and appends
// each new text to LOG (UTF-8) until it is stopped. LOG.ready is made once
// it reads, so that nothing shown after it is missed. A sentence written
// again over itself is no change and is not heard; a run writes one
// sentence, so none is lost between two reads.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/wide_string.h"
#include "res/dialog_template.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: status_line_reader LOG\n");
    return 2;
  }
  const std::wstring log = argv[1];
  std::FILE* out = _wfopen(log.c_str(), L"ab");
  if (out == nullptr) return 1;
  if (std::FILE* ready = _wfopen((log + L".ready").c_str(), L"wb")) std::fclose(ready);
  const std::wstring caption = kelvane::Utf8ToWide(kelvane::kDialogCaption);
  std::wstring last;
  bool seen = false;
  for (;;) {
    Sleep(5);
    const HWND dialog = FindWindowW(L"#32770", caption.c_str());
    const HWND status = dialog ? GetDlgItem(dialog, kelvane::IDC_STATUS) : nullptr;
    if (status == nullptr) continue;
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(status, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             1000, &copied)) {
      continue;
    }
    if (seen && last == text) continue;
    seen = true;
    last = text;
    const std::string line = kelvane::WideToUtf8(last) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
  }
}
