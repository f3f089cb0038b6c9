// The one fault-injection rig of the tests: a FileSystem that opens through
// another (the system's own by default) and stands between every read,
// write and close of its files and the real ones, and between every file
// search and full path and the other's.
//
// A file made for writing is published through the rig too, so that the
// step that gives an output its name can fail like any other.
//
// It can cap the bytes of each read or write (so that pieces and CR LF pairs
// straddle the reader's buffer), fail chosen calls with a chosen error, make
// a write short, and record each call with what it moved or found. Hand it to
// CStdioFile, RunRecordFilter or the dialog where the system's FileSystem
// would go; nothing process-wide changes. Calls may come from several
// threads (an output is written on a thread of its own); the rig lets one
// through at a time, its rule and record included.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kelvane::testing {

enum class FileCall {
  kRead,
  kWrite,
  kClose,
  kFindFile,
  kFullPath,
  kPublish,
  kMakeFolder,
  kCreateNew,
  kRemove,
  kEnterFolder
};

const char* FileCallName(FileCall call);

// One call as it reaches the rig, before it goes on.
struct FileCallInfo {
  FileCall call;
  std::string path;    // the file's full path, as CStdioFile names it; for
                       // any call on a name (a search, a full path, a
                       // folder, a new file, a removal), the path as asked
  std::size_t index;   // among all calls through the rig since the last Reset, from 0
  std::size_t ofKind;  // among the calls of this kind, from 0
  std::size_t count;   // the bytes asked for; 0 but for a read or a write
};

// What becomes of a call.
struct Fault {
  enum Kind {
    kPass,   // it goes on unchanged
    kFail,   // it moves nothing and fails with osError; a close still
             // releases the file; a publish leaves the name as it was and
             // discards the file; a search cannot tell (with osError); a
             // full path cannot be made, and the name comes back as given;
             // a folder is neither made nor entered, a new file not made
             // (null), a name not removed, all with nothing changed
    kShort,  // a write puts out half its bytes (at least one) and succeeds
  };
  Kind kind = kPass;
  int osError = 0;

  static Fault Pass() { return {}; }
  static Fault Fail(int osError) { return {kFail, osError}; }
  static Fault Short() { return {kShort, 0}; }
};

// A call as it went: what it was, what it gave, for a write the bytes that
// reached the file and for a search what it found.
struct FileCallRecord {
  FileCallInfo info;
  OsResult result;      // for any call but a read or a write, result.osError
                        // is what it gave (-1 for a false or a null with
                        // no error number of its own)
  std::string written;  // writes only
  bool found = false;   // searches only
};

class FaultFileSystem : public FileSystem {
 public:
  // Every call of "every later one" in FailCalls.
  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

  // base opens the real files and must outlive the rig and its files.
  explicit FaultFileSystem(FileSystem& base = DefaultFileSystem());

  std::unique_ptr<OsFile> OpenForReading(const char* path, OpenRefusal& refusal) override;
  using FileSystem::OpenForReading;
  std::unique_ptr<OsFile> CreateForWriting(const char* path, OpenRefusal& refusal) override;
  SearchResult FindFile(const char* path) override;
  std::string MakeFullPath(std::string_view path) override;
  bool MakeFolder(const char* path) override;
  std::unique_ptr<OsFile> CreateNewFile(const char* path) override;
  int RemoveFile(const char* path) override;
  bool EnterFolder(const char* path) override;
  // The base's blocks: the rig changes no size.
  TextFileBlocks Blocks() override { return m_base.Blocks(); }

  // Each read asks the real file for at most chunk bytes (1 or more; 0 takes
  // the cap away). The same for writes, which then come out short.
  void SetReadChunk(std::size_t chunk) { m_readChunk = chunk; }
  void SetWriteChunk(std::size_t chunk) { m_writeChunk = chunk; }

  // The calls of the kind numbered first to first + count - 1 (counted from
  // 0 among that kind, over all files) fail with osError; count kAll makes
  // every later one fail too. One such plan per kind; a new one replaces it.
  void FailCalls(FileCall call, std::size_t first, int osError, std::size_t count = 1);

  // Decides every call from now on, before the plans of FailCalls; a rule
  // that gives Pass leaves the call to them. The rule sees each call, so it
  // may also note what the code under test was doing at that moment.
  void SetRule(std::function<Fault(const FileCallInfo&)> rule) { m_rule = std::move(rule); }

  // Records every call from now on (reads and writes of large files with a
  // small chunk make many records, so this is asked for).
  void RecordCalls() { m_recording = true; }
  const std::vector<FileCallRecord>& Calls() const { return m_calls; }

  // Forgets the caps, plans, rule, records and counts.
  void Reset();

  // Files opened through the rig and not yet released.
  int OpenFiles() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_openFiles;
  }

 private:
  class File;
  friend class File;

  struct Plan {
    bool set = false;
    std::size_t first = 0;
    std::size_t count = 0;
    int osError = 0;
  };

  std::unique_ptr<OsFile> Wrap(std::unique_ptr<OsFile> file, const char* path);
  // A call on a name that gives only success or an error number: made by
  // call unless the rig fails it.
  int NameCall(FileCall kind, const char* path, const std::function<int()>& call);
  // Numbers the call, decides its fault and gives its record's place.
  Fault Enter(FileCall call, const std::string& path, std::size_t count, FileCallInfo& info);
  void Leave(const FileCallInfo& info, const OsResult& result, const void* written, bool found = false);

  static constexpr std::size_t kCallKinds = static_cast<std::size_t>(FileCall::kEnterFolder) + 1;

  FileSystem& m_base;
  std::size_t m_readChunk = 0;
  std::size_t m_writeChunk = 0;
  Plan m_plans[kCallKinds];
  std::function<Fault(const FileCallInfo&)> m_rule;
  bool m_recording = false;
  std::vector<FileCallRecord> m_calls;
  std::size_t m_index = 0;
  std::size_t m_ofKind[kCallKinds] = {};
  int m_openFiles = 0;
  mutable std::mutex m_mutex;  // held through each call
};

// True when path is a regular file that this process holds open now: the
// system refuses another open of it.
bool IsHeldOpen(const std::string& path);

// The temporary files an output leaves in folder (names ending ".tmp"),
// which every run must have removed by the time it ends.
std::vector<std::string> TemporaryFilesIn(const std::string& folder);

}  // namespace kelvane::testing
