/*
 * Makes a uniquely named folder under the system's temporary path, deletes it recursively at the
 * end, and reads and writes whole files as raw bytes. The constructor keeps a path only once its
 * folder exists, and the destructor takes an empty path to mean there is nothing to delete.
 */
#include "scratch_folder.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/wide_string.h"

namespace kelvane::win32 {
namespace {

// Removes a folder and everything in it, links as themselves. Written out
// rather than through std::filesystem, whose removal has been seen to spin
// under Wine on names it cannot convert.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      // Windows refuses to delete a read-only file, so the attributes are reset first; entry still
      // holds those the search found.
      const std::wstring child = folder + L"\\" + name;
      ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A linked directory is not entered, so what it points to keeps its content.
        if (!isLink) RemoveTree(child);
        ::RemoveDirectoryW(child.c_str());
      } else {
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  std::wstring base(temp, length);
  for (;;) {
    // The process id keeps programs running together apart, the counter folders of one process,
    // the tick count an earlier process with the same id.
    const std::wstring candidate = base + L"kelvane-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(counter++) + L"-" + std::to_wstring(::GetTickCount64());
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      m_path = WideToUtf8(candidate) + "\\";
      return;
    }
    // Only a taken name is worth another try, with the next counter value.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ScratchFolder::~ScratchFolder() {
  // The closing backslash is cut off because RemoveTree adds its own before the asterisk.
  if (!m_path.empty()) RemoveTree(Utf8ToWide(m_path.substr(0, m_path.size() - 1)));
}

std::string ReadWholeFile(const std::string& path) {
  const HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  ::CloseHandle(file);
  return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  const HANDLE file =
      ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) != 0 && put == bytes.size();
  // Closing comes first in the expression so that a failed write still frees the handle.
  return ::CloseHandle(file) != 0 && ok;
}

}  // namespace kelvane::win32
