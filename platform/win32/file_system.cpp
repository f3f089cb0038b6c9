// The Win32 side of the file seam. Across processes, exclusive use is the
// system's own sharing: a file open for reading is shared with readers only,
// a file open for writing with no one, so two runs never write one output
// and one never reads what another is writing, while parallel runs still
// share their kelvane.ini. Inside the process a table of open files, by
// volume and file ID, keeps out the second open that sharing would allow
// (the input opened again as kelvane.ini), by any of the file's names. The
// file search and full paths are in file_find.cpp and full_path.cpp.
#include <windows.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/file_system.h"
#include "platform/open_file_table.h"
#include "platform/wide_string.h"
#include "platform/win32/win32_file_system.h"

namespace kelvane {
namespace {

// A file as the file system knows it: the volume and the file's 128-bit ID,
// the same for every name of the file. (ReFS needs all 128 bits; the older
// 64-bit file index, taken only where the 128-bit ID cannot be had, may
// repeat there.)
struct FileIdentity {
  std::uint64_t volume;
  std::array<unsigned char, 16> id;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

OpenFileTable<FileIdentity>& OpenFiles() {
  static OpenFileTable<FileIdentity> table;
  return table;
}

constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

// The identity and attributes of an open handle when it is a file on a disk
// (no directory, no device, no pipe); false otherwise.
bool RegularFileIdentity(HANDLE handle, FileIdentity& id, DWORD& attributes) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  if ((info.dwFileAttributes & kNotRegular) != 0) return false;
  attributes = info.dwFileAttributes;
  id = FileIdentity{};
  FILE_ID_INFO fileId{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &fileId, sizeof fileId)) {
    id.volume = fileId.VolumeSerialNumber;
    std::memcpy(id.id.data(), fileId.FileId.Identifier, id.id.size());
    return true;
  }
  id.volume = info.dwVolumeSerialNumber;
  const std::uint64_t index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  std::memcpy(id.id.data(), &index, sizeof index);
  return true;
}

class Win32File final : public OsFile {
 public:
  // Takes over handle and the claim on id that the caller has made.
  Win32File(HANDLE handle, const FileIdentity& id) : m_handle(handle), m_id(id) {}
  ~Win32File() override { Close(); }

  OsResult Read(void* buffer, std::size_t count) override {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(count < UINT_MAX ? count : UINT_MAX);
    if (::ReadFile(m_handle, buffer, want, &got, nullptr)) return OsResult{got, 0};
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return OsResult{0, 0};
    return OsResult{0, static_cast<int>(error)};
  }

  OsResult Write(const void* buffer, std::size_t count) override {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(count < UINT_MAX ? count : UINT_MAX);
    if (!::WriteFile(m_handle, buffer, want, &put, nullptr)) return OsResult{0, static_cast<int>(::GetLastError())};
    // A disk file that takes nothing without an error is full.
    if (put == 0) return OsResult{0, OsErrorOfFullDisk()};
    return OsResult{put, 0};
  }

  int Close() override {
    if (m_handle == INVALID_HANDLE_VALUE) return 0;
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    OpenFiles().Release(m_id);
    return ::CloseHandle(handle) ? 0 : static_cast<int>(::GetLastError());
  }

 private:
  HANDLE m_handle;
  FileIdentity m_id;
};

// The handle as an OsFile holding the claim on the file; null, with the
// handle closed, when it is no regular file or the process holds it already.
std::unique_ptr<OsFile> Adopt(HANDLE handle) {
  FileIdentity id{};
  DWORD attributes = 0;
  if (!RegularFileIdentity(handle, id, attributes) || !OpenFiles().Claim(id)) {
    ::CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<Win32File>(handle, id);
}

// Why this thread's last open that told gave null.
thread_local OpenRefusal t_lastRefusal;

std::unique_ptr<OsFile> Refuse(OpenRefusal refusal) {
  t_lastRefusal = refusal;
  return nullptr;
}

OpenRefusal SystemRefusal(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return {OpenRefusal::kMissing, static_cast<int>(error)};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {OpenRefusal::kInUse, static_cast<int>(error)};
    default:
      return {OpenRefusal::kSystem, static_cast<int>(error)};
  }
}

}  // namespace

std::unique_ptr<OsFile> Win32FileSystem::OpenForReading(const char* path) {
  const std::wstring name = Utf8ToWide(path);
  // A device name (CON, a pipe) is never opened: its reads could wait for
  // ever. A link is followed, as it is on the other systems.
  const DWORD before = ::GetFileAttributesW(name.c_str());
  if (before == INVALID_FILE_ATTRIBUTES) return Refuse(SystemRefusal(::GetLastError()));
  if ((before & FILE_ATTRIBUTE_DIRECTORY) != 0) return Refuse({OpenRefusal::kFolder});
  if ((before & kNotRegular) != 0) return Refuse({OpenRefusal::kNotRegular});
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Refuse(SystemRefusal(::GetLastError()));
  std::unique_ptr<OsFile> file = Adopt(handle);
  if (file == nullptr) return Refuse({OpenRefusal::kOpenInRun});
  return file;
}

OpenRefusal Win32FileSystem::LastOpenRefusal() { return std::exchange(t_lastRefusal, OpenRefusal{}); }

std::unique_ptr<OsFile> Win32FileSystem::CreateForWriting(const char* path) {
  const std::wstring name = Utf8ToWide(path);
  bool exists = false;
  std::unique_ptr<OsFile> file = CreateNew(name, exists);
  if (file != nullptr || !exists) return file;
  return EmptyExisting(name);
}

// CREATE_NEW makes a file only where nothing of that name exists, not even a
// dangling link; exists tells that something does.
std::unique_ptr<OsFile> Win32FileSystem::CreateNew(const std::wstring& path, bool& exists) {
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return nullptr;
  }
  std::unique_ptr<OsFile> file = Adopt(handle);
  if (file == nullptr) ::DeleteFileW(path.c_str());  // the empty file this call just made
  return file;
}

// Something exists under the name. Every check comes before it is emptied: a
// link or junction (opened as itself, never followed), a directory, a
// read-only file, and a file this process holds open (the input under
// another name) are left as they are.
std::unique_ptr<OsFile> Win32FileSystem::EmptyExisting(const std::wstring& path) {
  const DWORD before = ::GetFileAttributesW(path.c_str());
  constexpr DWORD kRefused = kNotRegular | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
  if (before == INVALID_FILE_ATTRIBUTES || (before & kRefused) != 0) return nullptr;
  // Without truncation: the checks on the handle come first.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FileIdentity id{};
  DWORD attributes = 0;
  if (!RegularFileIdentity(handle, id, attributes) || (attributes & kRefused) != 0 || !OpenFiles().Claim(id)) {
    ::CloseHandle(handle);
    return nullptr;
  }
  auto file = std::make_unique<Win32File>(handle, id);
  // The claim comes before the truncation: a file the process took under
  // another name meanwhile is not emptied.
  if (!::SetEndOfFile(handle)) return nullptr;  // the file goes, and its claim with it
  return file;
}

FileSystem& DefaultFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

std::string DescribeOsError(int osError) {
  wchar_t* text = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(osError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring description;
  if (length > 0 && text != nullptr) description.assign(text, length);
  if (text != nullptr) ::LocalFree(text);
  // The system's sentences end in a line break, and often a full stop.
  while (!description.empty() &&
         (description.back() == L'\n' || description.back() == L'\r' || description.back() == L' ' ||
          description.back() == L'.' || description.back() == L'\x3002')) {
    description.pop_back();
  }
  if (description.empty()) return "error " + std::to_string(osError);
  return WideToUtf8(description);
}

int OsErrorOfFullDisk() { return ERROR_DISK_FULL; }

bool IsFullDiskError(int osError) { return osError == ERROR_DISK_FULL || osError == ERROR_HANDLE_DISK_FULL; }

}  // namespace kelvane
