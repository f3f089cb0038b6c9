#include "app/win32/desktop_folder.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "filter/status_text.h"
#include "kelvane/first_keyword_file.h"
#include "platform/wide_string.h"

namespace kelvane {
namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Nothing at all of that name: no file, no folder, no link (a link is
// looked at itself, not followed).
bool NothingNamed(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Writes the first keyword file as a new file; false, with nothing left
// behind, when it cannot be written whole. When the file cannot be made at
// all (another start made it in the meantime, or the folder refuses) there
// is nothing to undo, and the run reports what it finds, as on Linux.
bool WriteFirstKeywordFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  DWORD written = 0;
  const auto size = static_cast<DWORD>(kFirstKeywordFile.size());
  const bool whole = WriteFile(file, kFirstKeywordFile.data(), size, &written, nullptr) && written == size;
  const bool closed = CloseHandle(file) != 0;
  if (whole && closed) return true;
  DeleteFileW(path.c_str());
  return false;
}

}  // namespace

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
  if (folder.empty()) {
    error = "the system names no application data folder";
    return false;
  }
  const std::wstring wideFolder = Utf8ToWide(folder);
  // Made with its parents; a folder already there is no failure, anything
  // else of its name is.
  SHCreateDirectoryExW(nullptr, wideFolder.c_str(), nullptr);
  if (!IsFolder(wideFolder)) {
    error = "cannot make the folder " + folder;
    return false;
  }
  const std::string iniPath = folder + "\\" + kKeywordFileName;
  const std::wstring wideIni = Utf8ToWide(iniPath);
  if (NothingNamed(wideIni)) {
    if (!WriteFirstKeywordFile(wideIni)) {
      error = "cannot write " + iniPath;
      return false;
    }
  }
  if (!SetCurrentDirectoryW(wideFolder.c_str())) {
    error = "cannot enter the folder " + folder;
    return false;
  }
  return true;
}

}  // namespace kelvane
