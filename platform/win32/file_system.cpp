// The Win32 side of the file seam. Across processes, exclusive use is the
// system's own sharing: a file open for reading is shared with readers only,
// a file open for writing with no one, so two runs never write one output
// and one never reads what another is writing, while parallel runs still
// share their kelvane.ini. Inside the process a table of open files, by
// volume and file ID, keeps out the second open that sharing would allow
// (the input opened again as kelvane.ini), by any of the file's names. An
// output is made under a temporary name that goes with its handle and takes
// the output's name by a rename on that handle (see Win32Output); a named
// mutex keeps a second run off an output's name. The file search and full
// paths are in file_find.cpp and full_path.cpp.
#include <windows.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

  HANDLE Handle() const { return m_handle; }

 private:
  HANDLE m_handle;
  FileIdentity m_id;
};

// The handle as an OsFile holding the claim on the file; null, with the
// handle closed, when it is no regular file or the process holds it already.
std::unique_ptr<Win32File> Adopt(HANDLE handle) {
  FileIdentity id{};
  DWORD attributes = 0;
  if (!RegularFileIdentity(handle, id, attributes) || !OpenFiles().Claim(id)) {
    ::CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<Win32File>(handle, id);
}

// --- Outputs ------------------------------------------------------------------

// The names this process claims, as their mutexes are named, so that a second
// claim here can be told from another process's.
OpenFileTable<std::wstring>& ClaimedNames() {
  static OpenFileTable<std::wstring> table;
  return table;
}

// The claim on an output's name across processes: a named mutex keyed by the
// folder (volume and file ID) and the name without regard to case, which the
// system destroys with the last handle, when its process ends however it
// ends. Nothing is left in the user's folder.
class NameClaim {
 public:
  ~NameClaim() { Release(); }
  NameClaim() = default;
  NameClaim(const NameClaim&) = delete;
  NameClaim& operator=(const NameClaim&) = delete;

  // kNone when held; otherwise why not, with error for a system error.
  OpenRefusal::Kind Take(const std::wstring& folder, const std::wstring& name, DWORD& error) {
    const HANDLE folderHandle =
        ::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folderHandle == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      return OpenRefusal::kSystem;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL known = ::GetFileInformationByHandle(folderHandle, &info);
    error = ::GetLastError();
    ::CloseHandle(folderHandle);
    if (!known) return OpenRefusal::kSystem;
    std::wstring upper = name;
    if (!upper.empty()) ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    // FNV-1a over the name's UTF-16 units: a collision only refuses an
    // unrelated output of the same folder.
    unsigned long long hash = 14695981039346656037ull;
    for (const wchar_t c : upper) {
      hash ^= static_cast<unsigned short>(c);
      hash *= 1099511628211ull;
    }
    wchar_t key[96];
    ::swprintf(key, sizeof key / sizeof key[0], L"Local\\kelvane-output-%08lx-%08lx%08lx-%016llx",
               static_cast<unsigned long>(info.dwVolumeSerialNumber), static_cast<unsigned long>(info.nFileIndexHigh),
               static_cast<unsigned long>(info.nFileIndexLow), hash);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, key);
    if (mutex == nullptr) {
      error = ::GetLastError();
      return OpenRefusal::kSystem;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
      ::CloseHandle(mutex);
      return ClaimedNames().IsOpen(key) ? OpenRefusal::kOpenInRun : OpenRefusal::kInUse;
    }
    m_mutex = mutex;
    m_key = key;
    ClaimedNames().Claim(m_key);
    return OpenRefusal::kUntold;
  }

  void Release() {
    if (m_mutex == nullptr) return;
    ClaimedNames().Release(m_key);
    ::CloseHandle(m_mutex);
    m_mutex = nullptr;
  }

 private:
  HANDLE m_mutex = nullptr;
  std::wstring m_key;
};

// Marks the file behind handle to go when its last handle closes, or takes
// that mark away: a run that dies leaves no temporary file.
bool SetDeleteOnClose(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// The output: a new file under a temporary name of its folder, marked to go
// when it is closed, that takes the output's name by a rename on its own
// handle when published; or, where the folder takes no new file, the old
// output written in place.
class Win32Output final : public OsFile {
 public:
  Win32Output(std::unique_ptr<NameClaim> claim, std::wstring path, std::unique_ptr<Win32File> temporary,
              std::unique_ptr<Win32File> old)
      : m_claim(std::move(claim)), m_path(std::move(path)), m_temporary(std::move(temporary)), m_old(std::move(old)) {}
  ~Win32Output() override { Close(); }

  OsResult Read(void* buffer, std::size_t count) override { return Written().Read(buffer, count); }
  OsResult Write(const void* buffer, std::size_t count) override { return Written().Write(buffer, count); }

  int Close() override {
    if (m_done) return 0;
    m_done = true;
    int error = 0;
    if (m_temporary != nullptr) {
      // Still marked: closing it removes it.
      m_temporary.reset();
    } else if (m_old != nullptr) {
      error = m_old->Close();
    }
    m_old.reset();
    m_claim->Release();
    return error;
  }

  int Publish() override {
    if (m_done) return 0;
    if (m_temporary == nullptr) return Close();
    m_done = true;
    // The old output must be closed for the rename to replace it; a reader
    // that took it up since keeps it, and the publish fails.
    const bool replacing = m_old != nullptr;
    if (m_old != nullptr) m_old->Close();
    m_old.reset();
    const HANDLE handle = m_temporary->Handle();
    int error = 0;
    if (!SetDeleteOnClose(handle, false)) {
      error = static_cast<int>(::GetLastError());
    } else {
      const std::size_t nameBytes = m_path.size() * sizeof(wchar_t);
      std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
      auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
      rename->ReplaceIfExists = replacing ? TRUE : FALSE;
      rename->RootDirectory = nullptr;
      rename->FileNameLength = static_cast<DWORD>(nameBytes);
      std::memcpy(rename->FileName, m_path.data(), nameBytes);
      if (!::SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        error = static_cast<int>(::GetLastError());
        SetDeleteOnClose(handle, true);
      }
    }
    const int closeError = m_temporary->Close();
    m_temporary.reset();
    m_claim->Release();
    return error != 0 ? error : closeError;
  }

 private:
  Win32File& Written() { return m_temporary != nullptr ? *m_temporary : *m_old; }

  std::unique_ptr<NameClaim> m_claim;
  std::wstring m_path;
  std::unique_ptr<Win32File> m_temporary;
  std::unique_ptr<Win32File> m_old;
  bool m_done = false;
};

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

// Whether a file that another open keeps from being written is one that
// this process holds (the input under another name, a hard link): asking
// for its attributes alone passes every sharing mode.
bool HeldInThisRun(const std::wstring& path) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileIdentity id{};
  DWORD attributes = 0;
  const bool held = RegularFileIdentity(handle, id, attributes) && OpenFiles().IsOpen(id);
  ::CloseHandle(handle);
  return held;
}

}  // namespace

std::unique_ptr<OsFile> Win32FileSystem::OpenForReading(const char* path, OpenRefusal& refusal) {
  refusal = OpenRefusal{};
  const auto refuse = [&refusal](OpenRefusal why) -> std::unique_ptr<OsFile> {
    refusal = why;
    return nullptr;
  };
  const std::wstring name = Utf8ToWide(path);
  // A device name (CON, a pipe) is never opened: its reads could wait for
  // ever. A link is followed, as it is on the other systems.
  const DWORD before = ::GetFileAttributesW(name.c_str());
  if (before == INVALID_FILE_ATTRIBUTES) return refuse(SystemRefusal(::GetLastError()));
  if ((before & FILE_ATTRIBUTE_DIRECTORY) != 0) return refuse({OpenRefusal::kFolder});
  if ((before & kNotRegular) != 0) return refuse({OpenRefusal::kNotRegular});
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return refuse(SystemRefusal(::GetLastError()));
  std::unique_ptr<OsFile> file = Adopt(handle);
  if (file == nullptr) return refuse({OpenRefusal::kOpenInRun});
  return file;
}

// CREATE_NEW makes a file only where nothing of that name exists, not even a
// dangling link (opened as itself, never followed); no other handle shares
// it while it is open.
std::unique_ptr<OsFile> Win32FileSystem::CreateNewFile(const char* path) {
  const std::wstring name = Utf8ToWide(path);
  const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<OsFile> file = Adopt(handle);
  if (file == nullptr) ::DeleteFileW(name.c_str());  // the empty file this call just made
  return file;
}

namespace {

// The full path of given (the rename needs it) and its folder and last
// component (the claim takes them); false with error set where the system
// cannot make one.
bool SplitFullPath(const std::wstring& given, std::wstring& full, std::wstring& folder, std::wstring& name,
                   DWORD& error) {
  const DWORD length = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    error = ::GetLastError();
    return false;
  }
  full.assign(length, L'\0');
  wchar_t* namePart = nullptr;
  const DWORD written = ::GetFullPathNameW(given.c_str(), length, full.data(), &namePart);
  if (written == 0 || written >= length || namePart == nullptr) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  name = namePart;
  full.resize(written);
  folder = full.substr(0, full.size() - name.size());
  return true;
}

// Every check of an old output at full, made before anything else: the
// rename would replace a link, a read-only file or the input itself. exists
// tells whether there is one.
OpenRefusal::Kind CheckOldOutput(const std::wstring& full, bool& exists, DWORD& error) {
  const DWORD before = ::GetFileAttributesW(full.c_str());
  exists = before != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? OpenRefusal::kUntold : OpenRefusal::kSystem;
  }
  if ((before & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return OpenRefusal::kLink;
  if ((before & kNotRegular) != 0) return OpenRefusal::kNotRegular;
  if ((before & FILE_ATTRIBUTE_READONLY) != 0) return OpenRefusal::kReadOnly;
  return OpenRefusal::kUntold;
}

// The old output at full, held shared with no one until the new one
// replaces it, so that nobody reads or writes it meanwhile; old stays null
// where it went meanwhile (the output is new after all).
OpenRefusal::Kind HoldOldOutput(const std::wstring& full, std::unique_ptr<Win32File>& old, DWORD& error) {
  const HANDLE handle = ::CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return HeldInThisRun(full) ? OpenRefusal::kOpenInRun : OpenRefusal::kInUse;
    return error == ERROR_FILE_NOT_FOUND ? OpenRefusal::kUntold : OpenRefusal::kSystem;
  }
  FileIdentity id{};
  DWORD attributes = 0;
  if (!RegularFileIdentity(handle, id, attributes) ||
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) != 0) {
    ::CloseHandle(handle);
    return OpenRefusal::kNotRegular;
  }
  if (!OpenFiles().Claim(id)) {
    ::CloseHandle(handle);
    return OpenRefusal::kOpenInRun;
  }
  old = std::make_unique<Win32File>(handle, id);
  return OpenRefusal::kUntold;
}

// A new file under a temporary name of this process's own beside name in
// folder, shared with no one; INVALID_HANDLE_VALUE where the folder takes
// none.
HANDLE CreateTemporaryBeside(const std::wstring& folder, const std::wstring& name, std::wstring& temporary) {
  static std::atomic<unsigned> counter{0};
  wchar_t suffix[48];
  ::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%lu-%u.tmp",
             static_cast<unsigned long>(::GetCurrentProcessId()), counter.fetch_add(1));
  temporary = folder + L"." + name.substr(0, 200) + suffix;
  return ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

std::unique_ptr<OsFile> Win32FileSystem::CreateForWriting(const char* path, OpenRefusal& refusal) {
  refusal = OpenRefusal{};
  const auto refuse = [&refusal](OpenRefusal::Kind reason, DWORD osError = 0) -> std::unique_ptr<OsFile> {
    refusal = OpenRefusal{reason, reason == OpenRefusal::kSystem ? static_cast<int>(osError) : 0};
    return nullptr;
  };
  if (path == nullptr || *path == '\0') return refuse(OpenRefusal::kSystem, ERROR_PATH_NOT_FOUND);
  std::wstring full;
  std::wstring folder;
  std::wstring name;
  DWORD error = 0;
  if (!SplitFullPath(Utf8ToWide(path), full, folder, name, error)) return refuse(OpenRefusal::kSystem, error);

  bool exists = false;
  const OpenRefusal::Kind checked = CheckOldOutput(full, exists, error);
  if (checked != OpenRefusal::kUntold) return refuse(checked, error);

  auto claim = std::make_unique<NameClaim>();
  const OpenRefusal::Kind claimed = claim->Take(folder, name, error);
  if (claimed != OpenRefusal::kUntold) return refuse(claimed, error);

  std::unique_ptr<Win32File> old;
  if (exists) {
    const OpenRefusal::Kind held = HoldOldOutput(full, old, error);
    if (held != OpenRefusal::kUntold) return refuse(held, error);
  }

  std::wstring temporary;
  const HANDLE handle = CreateTemporaryBeside(folder, name, temporary);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    if (old == nullptr) return refuse(OpenRefusal::kSystem, error);
    // The folder takes no new file, but the old output can be written.
    if (!::SetEndOfFile(old->Handle())) return refuse(OpenRefusal::kSystem, ::GetLastError());
    return std::make_unique<Win32Output>(std::move(claim), full, nullptr, std::move(old));
  }
  if (!SetDeleteOnClose(handle, true)) {
    error = ::GetLastError();
    ::CloseHandle(handle);
    ::DeleteFileW(temporary.c_str());
    return refuse(OpenRefusal::kSystem, error);
  }
  // The new file is never claimed: nobody can open it until it has its name,
  // and it is released then.
  return std::make_unique<Win32Output>(std::move(claim), full, std::make_unique<Win32File>(handle, FileIdentity{}),
                                       std::move(old));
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
