#include "platform/path_split.h"

#include <cstring>
#include <string_view>

#include "platform/utf8_sequence.h"

namespace kelvane {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The bytes of the character at the start of text, as PathLimitLength steps
// over them: a well-formed UTF-8 sequence, or one byte that begins none.
std::size_t CharacterLength(std::string_view text) {
  const std::size_t n = Utf8SequenceLength(text);
  return n == 0 ? 1 : n;
}

// Copies [from, from + count) into out with a NUL: all of it when its length
// as the system counts it is within limit - 1, else the longest run of whole
// characters that is. out has room for any run within the limit.
void CopyPart(char* out, std::size_t limit, const char* from, std::size_t count) {
  if (out == nullptr) return;
  std::size_t n = count;
  if (PathLimitLength(from, count) > limit - 1) {
    n = 0;
    std::size_t counted = 0;
    while (n < count) {
      const std::size_t length = CharacterLength(std::string_view(from + n, count - n));
      const std::size_t more = PathLimitLength(from + n, length);
      if (counted + more > limit - 1) break;
      counted += more;
      n += length;
    }
  }
  std::memcpy(out, from, n);
  out[n] = '\0';
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  const char* rest = path;
  if (path[0] != '\0' && path[1] == ':') {
    CopyPart(drive, kDriveSize, path, 2);
    rest = path + 2;
  } else {
    CopyPart(drive, kDriveSize, path, 0);
  }

  const char* lastSeparator = nullptr;
  const char* lastDot = nullptr;
  const char* end = rest;
  for (; *end != '\0'; ++end) {
    if (IsSeparator(*end)) lastSeparator = end;
    if (*end == '.') lastDot = end;
  }

  const char* name = lastSeparator ? lastSeparator + 1 : rest;
  CopyPart(dir, kDirLimit, rest, static_cast<std::size_t>(name - rest));
  if (lastDot != nullptr && lastDot >= name) {
    CopyPart(fname, kFnameLimit, name, static_cast<std::size_t>(lastDot - name));
    CopyPart(ext, kExtLimit, lastDot, static_cast<std::size_t>(end - lastDot));
  } else {
    CopyPart(fname, kFnameLimit, name, static_cast<std::size_t>(end - name));
    CopyPart(ext, kExtLimit, end, 0);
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
