#include "app/win32/desktop_folder.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "app/core/first_start.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"

namespace kelvane {

std::string DesktopFolderPath() {
  // The known folder, not %APPDATA%: the environment is the starting
  // program's to change, the known folder is the account's.
  PWSTR appData = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &appData);
  std::string folder;
  if (SUCCEEDED(found) && appData != nullptr && appData[0] != L'\0') folder = WideToUtf8(appData) + "\\kelvane";
  CoTaskMemFree(appData);
  return folder;
}

bool EnterDesktopFolder(const std::string& folder, std::string& error) {
  return EnterDesktopFolder(folder, DefaultFileSystem(), error);
}

}  // namespace kelvane
