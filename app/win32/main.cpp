// kelvane.exe: the dialog. Drop a text file on it, type keywords one per
// line, press "実行".
#include <windows.h>
// After <windows.h>, which it builds on.
#include <commctrl.h>

#include "app/record_filter_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The controls of the dialog take the desktop's own look (the manifest asks
  // for version 6 of the common controls).
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  // InitInstance gives false: the dialog has ended and the process ends
  // with it, with no message loop after it.
  kelvane::theApp.InitInstance();
  return 0;
}
