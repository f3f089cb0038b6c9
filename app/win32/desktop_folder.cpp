#include "app/win32/desktop_folder.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "app/first_start.h"
#include "platform/wide_string.h"

namespace kelvane {
namespace {

// The first start's calls on the system, on UTF-8 paths that cross it as
// UTF-16.
class SystemFolderCalls : public FolderCalls {
 public:
  bool MakeFolder(const std::string& folder) override {
    const std::wstring wide = Utf8ToWide(folder);
    // A folder already there is no failure, anything else of its name is.
    SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::string PathIn(const std::string& folder, const char* name) override { return folder + "\\" + name; }

  bool NothingNamed(const std::string& path) override {
    if (GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  NewFile WriteNewFile(const std::string& path, std::string_view bytes) override {
    const std::wstring wide = Utf8ToWide(path);
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NewFile::kNotMade;
    DWORD written = 0;
    const auto size = static_cast<DWORD>(bytes.size());
    const bool whole = WriteFile(file, bytes.data(), size, &written, nullptr) && written == size;
    const bool closed = CloseHandle(file) != 0;
    if (whole && closed) return NewFile::kWritten;
    DeleteFileW(wide.c_str());
    return NewFile::kFailed;
  }

  bool EnterFolder(const std::string& folder) override { return SetCurrentDirectoryW(Utf8ToWide(folder).c_str()) != 0; }
};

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
  SystemFolderCalls calls;
  return EnterDesktopFolder(folder, calls, error);
}

}  // namespace kelvane
