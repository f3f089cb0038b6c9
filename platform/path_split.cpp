#include "platform/path_split.h"

#include <cstring>

namespace kelvane {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Copies [from, from + count) into out, at most size - 1 bytes and a NUL. A
// cut steps back over UTF-8 continuation bytes (at most three, the longest a
// character has) so that no character is split.
void CopyPart(char* out, std::size_t size, const char* from, std::size_t count) {
  if (out == nullptr) return;
  std::size_t n = count;
  if (n > size - 1) {
    n = size - 1;
    for (int back = 0; back < 3 && n > 0 && IsUtf8Continuation(from[n]); ++back) --n;
  }
  std::memcpy(out, from, n);
  out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  const char* rest = path;
  if (path[0] != '\0' && path[1] == ':') {
    CopyPart(drive, kMaxDrive, path, 2);
    rest = path + 2;
  } else {
    CopyPart(drive, kMaxDrive, path, 0);
  }

  const char* lastSeparator = nullptr;
  const char* lastDot = nullptr;
  const char* end = rest;
  for (; *end != '\0'; ++end) {
    if (IsSeparator(*end)) lastSeparator = end;
    if (*end == '.') lastDot = end;
  }

  const char* name = lastSeparator ? lastSeparator + 1 : rest;
  CopyPart(dir, kMaxDir, rest, static_cast<std::size_t>(name - rest));
  if (lastDot != nullptr && lastDot >= name) {
    CopyPart(fname, kMaxFname, name, static_cast<std::size_t>(lastDot - name));
    CopyPart(ext, kMaxExt, lastDot, static_cast<std::size_t>(end - lastDot));
  } else {
    CopyPart(fname, kMaxFname, name, static_cast<std::size_t>(end - name));
    CopyPart(ext, kMaxExt, end, 0);
  }
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  char* out = path;
  if (drive != nullptr && drive[0] != '\0') {
    *out++ = drive[0];
    *out++ = ':';
  }
  if (dir != nullptr && dir[0] != '\0') {
    const std::size_t n = std::strlen(dir);
    std::memcpy(out, dir, n);
    out += n;
    if (!IsSeparator(dir[n - 1])) *out++ = '/';
  }
  if (fname != nullptr) {
    const std::size_t n = std::strlen(fname);
    std::memcpy(out, fname, n);
    out += n;
  }
  if (ext != nullptr && ext[0] != '\0') {
    if (ext[0] != '.') *out++ = '.';
    const std::size_t n = std::strlen(ext);
    std::memcpy(out, ext, n);
    out += n;
  }
  *out = '\0';
}

}  // namespace kelvane
