/*
 * Passes file system calls on to a base, failing, shortening or recording them on the way. A
 * numbered call takes the mutex, is counted and judged by Enter, goes to the base unless it is to
 * fail, and is noted by Leave. Opened files come back wrapped in a File, whose reads, writes and
 * releases take the same path; the two opens themselves are neither numbered nor failed. FailCalls
 * and Reset do not take the mutex, so call them while no other thread uses the rig.
 */
#include "fault_file_system.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace kelvane::testing {

// There is no default, so that a compiler can warn when a new kind has no name here.
const char* FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kRead:
      return "read";
    case FileCall::kWrite:
      return "write";
    case FileCall::kClose:
      return "close";
    case FileCall::kFindFile:
      return "search";
    case FileCall::kFullPath:
      return "full path";
    case FileCall::kPublish:
      return "publish";
    case FileCall::kMakeFolder:
      return "make folder";
    case FileCall::kCreateNew:
      return "create new";
    case FileCall::kRemove:
      return "remove";
    case FileCall::kEnterFolder:
      return "enter folder";
  }
  return "?";
}

// A real file of the base, with the rig deciding each call on the way.
class FaultFileSystem::File final : public OsFile {
 public:
  File(FaultFileSystem& rig, std::unique_ptr<OsFile> real, std::string path)
      : m_rig(rig), m_real(std::move(real)), m_path(std::move(path)) {
    // The count is shared by all files of the rig. The mutex is not recursive, so a File must be
    // made while the rig is not inside a call.
    const std::lock_guard<std::mutex> lock(m_rig.m_mutex);
    ++m_rig.m_openFiles;
  }
  ~File() override {
    const std::lock_guard<std::mutex> lock(m_rig.m_mutex);
    // Counts only a file that was dropped without Close or Publish; Release has already counted
    // the others and left m_real null. Such a drop is neither numbered nor recorded.
    if (m_real != nullptr) --m_rig.m_openFiles;
  }

  OsResult Read(void* buffer, std::size_t count) override {
    const std::lock_guard<std::mutex> lock(m_rig.m_mutex);
    FileCallInfo info;
    // Enter gets the count as asked, before the cap, so a record shows both what was wanted and
    // what was moved.
    const Fault fault = m_rig.Enter(FileCall::kRead, m_path, count, info);
    OsResult result;
    if (fault.kind == Fault::kFail) {
      result.osError = fault.osError;
    } else {
      if (m_rig.m_readChunk != 0) count = std::min(count, m_rig.m_readChunk);
      result = m_real->Read(buffer, count);
    }
    m_rig.Leave(info, result, nullptr);
    return result;
  }

  OsResult Write(const void* buffer, std::size_t count) override {
    const std::lock_guard<std::mutex> lock(m_rig.m_mutex);
    FileCallInfo info;
    const Fault fault = m_rig.Enter(FileCall::kWrite, m_path, count, info);
    OsResult result;
    if (fault.kind == Fault::kFail) {
      result.osError = fault.osError;
    } else {
      // A short write of 10 bytes puts out 5, and one of 1 byte still puts out 1. The cap comes
      // after the halving, so with a chunk of 3 those 10 bytes become 3.
      if (fault.kind == Fault::kShort) count = std::max<std::size_t>(count / 2, 1);
      if (m_rig.m_writeChunk != 0) count = std::min(count, m_rig.m_writeChunk);
      result = m_real->Write(buffer, count);
    }
    m_rig.Leave(info, result, buffer);
    return result;
  }

  int Close() override { return Release(FileCall::kClose); }
  int Publish() override { return Release(FileCall::kPublish); }

 private:
  int Release(FileCall call) {
    const std::lock_guard<std::mutex> lock(m_rig.m_mutex);
    // A second Close or Publish succeeds without being numbered or recorded, so it does not shift
    // the numbers that plans count by.
    if (m_real == nullptr) return 0;
    FileCallInfo info;
    const Fault fault = m_rig.Enter(call, m_path, 0, info);
    // The real file is released whatever the fault says, as the system does;
    // a publish that fails discards it, as the system's does.
    int error = call == FileCall::kPublish && fault.kind != Fault::kFail ? m_real->Publish() : m_real->Close();
    m_real.reset();
    --m_rig.m_openFiles;
    // The planned error replaces whatever the real close gave.
    if (fault.kind == Fault::kFail) error = fault.osError;
    m_rig.Leave(info, OsResult{0, error}, nullptr);
    return error;
  }

  FaultFileSystem& m_rig;
  std::unique_ptr<OsFile> m_real;
  std::string m_path;
};

FaultFileSystem::FaultFileSystem(FileSystem& base) : m_base(base) {}

std::unique_ptr<OsFile> FaultFileSystem::OpenForReading(const char* path, OpenRefusal& refusal) {
  return Wrap(m_base.OpenForReading(path, refusal), path);
}

std::unique_ptr<OsFile> FaultFileSystem::CreateForWriting(const char* path, OpenRefusal& refusal) {
  return Wrap(m_base.CreateForWriting(path, refusal), path);
}

SearchResult FaultFileSystem::FindFile(const char* path) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  FileCallInfo info;
  // A null path is noted as an empty name, while the base still gets the null itself.
  const Fault fault = Enter(FileCall::kFindFile, path != nullptr ? path : "", 0, info);
  const SearchResult result = fault.kind == Fault::kFail ? SearchResult{false, fault.osError} : m_base.FindFile(path);
  Leave(info, OsResult{0, result.osError}, nullptr, result.found);
  return result;
}

std::string FaultFileSystem::MakeFullPath(std::string_view path) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  FileCallInfo info;
  const Fault fault = Enter(FileCall::kFullPath, std::string(path), 0, info);
  // A full path that cannot be made is the name as given, as on the system.
  std::string full = fault.kind == Fault::kFail ? std::string(path) : m_base.MakeFullPath(path);
  // The base returns only a string, so an error is recorded only when the rig made it.
  Leave(info, OsResult{0, fault.kind == Fault::kFail ? fault.osError : 0}, nullptr);
  return full;
}

int FaultFileSystem::NameCall(FileCall kind, const char* path, const std::function<int()>& call) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  FileCallInfo info;
  const Fault fault = Enter(kind, path != nullptr ? path : "", 0, info);
  // call runs with the mutex held, so it may use the base but must not come back through the rig.
  const int error = fault.kind == Fault::kFail ? fault.osError : call();
  Leave(info, OsResult{0, error}, nullptr);
  return error;
}

bool FaultFileSystem::MakeFolder(const char* path) {
  return NameCall(FileCall::kMakeFolder, path, [&] { return m_base.MakeFolder(path) ? 0 : -1; }) == 0;
}

std::unique_ptr<OsFile> FaultFileSystem::CreateNewFile(const char* path) {
  std::unique_ptr<OsFile> file;
  // When the rig fails the call, the lambda never runs and file stays null, which Wrap hands on as
  // null.
  NameCall(FileCall::kCreateNew, path, [&] {
    file = m_base.CreateNewFile(path);
    return file != nullptr ? 0 : -1;
  });
  // Wrapped only after NameCall has let go of the mutex, since File's constructor takes it again.
  return Wrap(std::move(file), path);
}

int FaultFileSystem::RemoveFile(const char* path) {
  return NameCall(FileCall::kRemove, path, [&] { return m_base.RemoveFile(path); });
}

bool FaultFileSystem::EnterFolder(const char* path) {
  return NameCall(FileCall::kEnterFolder, path, [&] { return m_base.EnterFolder(path) ? 0 : -1; }) == 0;
}

std::unique_ptr<OsFile> FaultFileSystem::Wrap(std::unique_ptr<OsFile> file, const char* path) {
  if (file == nullptr) return nullptr;
  // The rig's own name for the file, made by the base: no call of the code
  // under test.
  return std::make_unique<File>(*this, std::move(file), m_base.MakeFullPath(path));
}

void FaultFileSystem::FailCalls(FileCall call, std::size_t first, int osError, std::size_t count) {
  // first is counted from the last Reset, not from this call: after three reads, a plan for read 0
  // alone never comes due.
  m_plans[static_cast<int>(call)] = Plan{true, first, count, osError};
}

// m_openFiles is kept, because files still open will take themselves off it later.
void FaultFileSystem::Reset() {
  m_readChunk = 0;
  m_writeChunk = 0;
  for (Plan& plan : m_plans) plan = Plan{};
  m_rule = nullptr;
  m_recording = false;
  m_calls.clear();
  m_index = 0;
  for (std::size_t& n : m_ofKind) n = 0;
}

Fault FaultFileSystem::Enter(FileCall call, const std::string& path, std::size_t count, FileCallInfo& info) {
  const int kind = static_cast<int>(call);
  // Both numbers move on even for a call that then fails. The caller must hold the mutex.
  info = FileCallInfo{call, path, m_index++, m_ofKind[kind]++, count};
  if (m_rule) {
    // The rule runs under the mutex, so it must not call the rig, OpenFiles included.
    const Fault fault = m_rule(info);
    if (fault.kind != Fault::kPass) return fault;
  }
  const Plan& plan = m_plans[kind];
  // With first 2 and count 3, calls 2, 3 and 4 fail and 5 passes. Subtracting first, once ofKind
  // is known to reach it, avoids a sum that could overflow.
  if (plan.set && info.ofKind >= plan.first && (plan.count == kAll || info.ofKind - plan.first < plan.count)) {
    return Fault::Fail(plan.osError);
  }
  return Fault::Pass();
}

void FaultFileSystem::Leave(const FileCallInfo& info, const OsResult& result, const void* written, bool found) {
  // Calls are numbered even while not recorded, so the first record's index need not be 0.
  if (!m_recording) return;
  FileCallRecord record{info, result, {}, found};
  // Copies only the bytes that were written, not all that were asked for.
  if (written != nullptr) record.written.assign(static_cast<const char*>(written), result.bytes);
  m_calls.push_back(std::move(record));
}

bool IsHeldOpen(const std::string& path) {
  std::error_code error;
  // A missing file could not be opened either, so it is ruled out first.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  return DefaultFileSystem().OpenForReading(path.c_str()) == nullptr;
}

std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // With the error code a folder that cannot be read gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The length test keeps the subtraction from wrapping round, and leaves out a file named just
    // ".tmp".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
  }
  return found;
}

}  // namespace kelvane::testing
