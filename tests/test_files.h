// Small helpers shared by the tests and the fuzz targets: a temporary
// directory that is removed afterwards, and whole-file reads and writes of
// raw bytes. They throw std::runtime_error when the system refuses.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::testing {

// A fresh directory under base (by default $TMPDIR, or /tmp), removed with
// everything in it when the object goes. While `enter` is set the process
// works in it, and the previous current directory comes back at the end.
class TempDir {
 public:
  explicit TempDir(bool enter = false, const char* base = nullptr);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // The path of name inside the directory.
  std::string operator/(std::string_view name) const;

 private:
  std::string m_path;
  std::string m_previous;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// What text-mode writing makes of bytes read in text mode: each LF as CR LF.
std::string WithCrLf(const std::string& bytes);

}  // namespace kelvane::testing
