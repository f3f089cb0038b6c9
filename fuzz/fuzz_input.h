// What the fuzz targets share: taking typed values off the front of the
// fuzzer's bytes, and files in memory that CStdioFile opens by name.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kelvane::fuzz {

// Consumes the fuzzer's bytes from the front; past the end every value is 0.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}

  uint8_t Byte() {
    if (m_rest.empty()) return 0;
    const auto b = static_cast<uint8_t>(m_rest.front());
    m_rest.remove_prefix(1);
    return b;
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  bool empty() const { return m_rest.empty(); }

  // Up to n bytes.
  std::string_view Take(std::size_t n) {
    const std::string_view part = m_rest.substr(0, n);
    m_rest.remove_prefix(part.size());
    return part;
  }
  // The bytes before the next occurrence of separator, which is consumed;
  // everything that is left when there is none.
  std::string_view TakeUntil(std::string_view separator) {
    const std::size_t at = m_rest.find(separator);
    if (at == std::string_view::npos) return Take(m_rest.size());
    const std::string_view part = m_rest.substr(0, at);
    m_rest.remove_prefix(at + separator.size());
    return part;
  }
  std::string_view Rest() { return Take(m_rest.size()); }

 private:
  std::string_view m_rest;
};

// Stops the run with a message that the fuzzer shows beside the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "model mismatch: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// An anonymous file in memory, reachable by the name /proc/self/fd/N, so that
// every run of a target works without touching the disk.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes = {}) : m_fd(::memfd_create("kelvane-fuzz", MFD_CLOEXEC)) {
    if (m_fd < 0) Fail("memfd_create");
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (put <= 0) Fail("write to memory file");
      done += static_cast<std::size_t>(put);
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  ~MemoryFile() { ::close(m_fd); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const char* path() const { return m_path.c_str(); }

  std::string Contents() const {
    std::string all;
    char block[4096];
    off_t at = 0;
    for (;;) {
      const ssize_t got = ::pread(m_fd, block, sizeof block, at);
      if (got < 0) Fail("read from memory file");
      if (got == 0) return all;
      all.append(block, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  int m_fd;
  std::string m_path;
};

}  // namespace kelvane::fuzz
