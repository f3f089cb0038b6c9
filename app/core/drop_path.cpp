/*
 * Finds the file path in a dropped URI list. FirstDroppedPath picks the first line that is neither
 * empty nor a comment, LocalPathFromUri checks its scheme and host, and PercentDecode turns the
 * rest into bytes. The caller's path is written only on success.
 */
#include "app/core/drop_path.h"

namespace kelvane {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only text is folded to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length is tested first, so an escape cut off at the end, such as "%4", is copied as it
    // stands.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

bool LocalPathFromUri(std::string_view uri, std::string& path) {
  if (!StartsWithNoCase(uri, "file:")) return false;
  std::string_view rest = uri.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = rest.substr(0, slash);
    // The size test turns the prefix match into a whole match: a longer host that merely begins
    // with "localhost" is refused.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return false;
    // The slash stays, because it begins the absolute path: "//localhost/p" leaves "/p".
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return false;
  path = PercentDecode(rest);
  return true;
}

bool FirstDroppedPath(std::string_view uriList, std::string& path) {
  while (!uriList.empty()) {
    const std::size_t end = uriList.find('\n');
    std::string_view line = uriList.substr(0, end);
    uriList.remove_prefix(end == std::string_view::npos ? uriList.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    // Only the first URI counts, as only the first file of a drop does; a
    // list that begins with a web link is no file drop.
    return LocalPathFromUri(line, path);
  }
  return false;
}

}  // namespace kelvane
