// The POSIX side's output: a new file written without a name (or under a
// temporary one) that takes its name when it is published, or, where the
// folder takes no new file, the old output written in place. It holds the
// claim on the output's name (OutputNameLock) and, when it replaces an old
// output, that file too, locked and claimed as a file open for writing, so
// that nobody reads or writes it meanwhile.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/posix/ is the platform layer's own; include the headers of platform/ instead"
#endif

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/output_name_lock.h"
#include "platform/posix/posix_file.h"

namespace kelvane {

class PosixOutput final : public OsFile {
 public:
  enum class Way {
    kNameless,       // O_TMPFILE: linked to its name (or a temporary one) when published
    kTemporaryName,  // made under temporary, renamed when published
    kInPlace,        // the old output itself, emptied
  };

  // lock holds the name. file is the new file (null in place); old the old
  // output (null when there is none). temporarySlot is the signal table's
  // slot of temporary (see temporary_names.h), -1 for none.
  PosixOutput(std::unique_ptr<OutputNameLock> lock, Way way, std::string path, std::unique_ptr<PosixFile> file,
              std::unique_ptr<PosixFile> old, std::string temporary, int temporarySlot);
  ~PosixOutput() override;

  OsResult Read(void* buffer, std::size_t count) override { return Written().Read(buffer, count); }
  OsResult Write(const void* buffer, std::size_t count) override { return Written().Write(buffer, count); }
  int Close() override;
  int Publish() override;

 private:
  PosixFile& Written() { return m_file != nullptr ? *m_file : *m_old; }
  // The new file under a temporary name of the folder: 0 or an error number.
  int LinkUnderTemporaryName();
  int RemoveTemporary(int error);
  void ReleaseAll();

  std::unique_ptr<OutputNameLock> m_lock;
  Way m_way;
  std::string m_path;
  std::unique_ptr<PosixFile> m_file;
  std::unique_ptr<PosixFile> m_old;
  std::string m_temporary;
  int m_temporarySlot;
  bool m_done = false;
};

// A name for a temporary file beside path, in its folder: hidden, after the
// output's own name, and different at each call.
std::string TemporaryNameBeside(const std::string& path);

}  // namespace kelvane
