// kelvane.exe: the dialog. Drop a text file on it, type keywords one per
// line, press "実行".
//   kelvane.exe [--desktop] [FILE]
// as app/core/command_line.h tells; the Start-menu shortcut passes --desktop.
#include <windows.h>
// After <windows.h>, which it builds on.
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/command_line.h"
#include "app/core/record_filter_app.h"
#include "app/win32/desktop_folder.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/user_language.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace kelvane;
  PrepareProcessForFileErrors();
  // The system's UTF-16 command line, split by its own rules and made UTF-8,
  // so that a Japanese name arrives whole; the text goes to standard output
  // and error only where they were handed over (redirected), as a program
  // of the desktop has no console.
  PrepareStandardStreams();
  const std::vector<std::string> arguments = ProgramArguments(0, nullptr);
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const CCommandLineInfo info = ParseDialogCommandLine(static_cast<int>(argv.size()), argv.data());
  const StreamWriter write = [](std::FILE* stream, std::string_view text) { WriteToTerminal(stream, text); };
  if (const std::optional<int> status = AnswerWithoutDialog(info, UserMessageLanguage(), write)) return *status;
  PrepareDialogStart(
      info, [](std::string& error) { return EnterDesktopFolder(DesktopFolderPath(), error); }, write);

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
  theApp.InitInstance();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
