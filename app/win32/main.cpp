// kelvane.exe: the dialog. Drop a text file on it, type keywords one per
// line, press "実行".
#include <windows.h>
// After <windows.h>, which it builds on.
#include <commctrl.h>
#include <objbase.h>

#include "app/record_filter_app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The controls of the dialog take the desktop's own look (the manifest asks
  // for version 6 of the common controls).
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  // The shell may hand the help page to its viewer through COM, which wants
  // the thread in an apartment first.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // InitInstance gives false: the dialog has ended and the process ends
  // with it, with no message loop after it.
  kelvane::theApp.InitInstance();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
