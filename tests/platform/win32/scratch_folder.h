// A folder of the test's own under the system's temporary folder, removed
// with everything in it when the test ends. Names are UTF-8, as everywhere
// in the program; the folder's own path holds only ASCII, so that it can
// be handed to another process on its command line.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::win32 {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's full path, ending in '\'.
  const std::string& path() const { return m_path; }
  // The full path of name inside the folder.
  std::string operator/(std::string_view name) const { return m_path + std::string(name); }

 private:
  std::string m_path;
};

// The whole content of a file, or "<missing>" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Makes or replaces a file holding exactly bytes; false on failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace kelvane::win32
