// What a file manager offers as text/uri-list for one local file, for the
// tests and the drag source that hand the dialog drops.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::testing {

// "file://" and the absolute path with every byte other than an unreserved
// character or '/' escaped, then CR LF.
inline std::string FileUriList(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : absolutePath) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  uri += "\r\n";
  return uri;
}

}  // namespace kelvane::testing
