#include "platform/posix/output_name_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace kelvane {
namespace {

// FNV-1a over the bytes, 64 bits: a collision would only refuse an unrelated
// output of the same folder, and needs names made for it.
unsigned long long HashName(std::string_view name) {
  unsigned long long hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The claims this process holds, by their keys, so that a second claim of
// the same name here can be told from another process's.
constexpr std::size_t kMaxClaims = 16;
std::array<std::atomic<unsigned long long>, kMaxClaims> g_claims{};

bool HeldHere(unsigned long long key) {
  for (const auto& claim : g_claims) {
    if (claim.load() == key) return true;
  }
  return false;
}

void Remember(unsigned long long key) {
  for (auto& claim : g_claims) {
    unsigned long long empty = 0;
    if (claim.compare_exchange_strong(empty, key)) return;
  }
}

void Forget(unsigned long long key) {
  for (auto& claim : g_claims) {
    unsigned long long held = key;
    if (claim.compare_exchange_strong(held, 0)) return;
  }
}

}  // namespace

OutputNameLock::Result OutputNameLock::Take(dev_t folderDevice, ino_t folderInode, std::string_view name, int& error) {
  Release();
#if defined(__linux__)
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return Result::kFailed;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace: no file.
  char* const text = address.sun_path + 1;
  const int length = std::snprintf(text, sizeof address.sun_path - 1, "kelvane-output/%llx/%llx/%016llx/%zx",
                                   static_cast<unsigned long long>(folderDevice),
                                   static_cast<unsigned long long>(folderInode), HashName(name), name.size());
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(length));
  // Never 0, which marks a free slot of the table.
  const unsigned long long key = HashName(std::string_view(text, static_cast<std::size_t>(length))) | 1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
    const int bindError = errno;
    ::close(fd);
    if (bindError == EADDRINUSE) {
      return HeldHere(key) ? Result::kHeldInThisProcess : Result::kHeldByAnother;
    }
    error = bindError;
    return Result::kFailed;
  }
  m_fd = fd;
  m_key = key;
  Remember(m_key);
  return Result::kHeld;
#else
  (void)folderDevice;
  (void)folderInode;
  (void)name;
  (void)error;
  return Result::kHeld;
#endif
}

void OutputNameLock::Release() {
  if (m_fd < 0) return;
  Forget(m_key);
  ::close(m_fd);
  m_fd = -1;
  m_key = 0;
}

}  // namespace kelvane
