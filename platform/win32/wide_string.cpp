/*
 * Turns UTF-8 into UTF-16 by hand, one sequence at a time, and UTF-16 into UTF-8 through the
 * system, with one call to measure and one to fill.
 */
#include "platform/wide_string.h"

#include <windows.h>

#include <climits>

#include "platform/utf8_sequence.h"

namespace kelvane {

// Decoded here rather than by the system, whose handling of malformed input
// has changed between Windows versions: each bad byte is one U+FFFD.
std::wstring Utf8ToWide(std::string_view text) {
  std::wstring wide;
  // Enough for any input: no sequence, nor a bad byte, gives more units than it has bytes.
  wide.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      wide += L'\xFFFD';
      text.remove_prefix(1);
      continue;
    }
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    char32_t c = 0;
    switch (length) {
      case 1:
        c = byte(0);
        break;
      case 2:
        c = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        break;
      case 3:
        c = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        break;
      default:
        c = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        break;
    }
    if (c < 0x10000) {
      wide += static_cast<wchar_t>(c);
    } else {
      // U+1F600 leaves 0xF600 here: its upper bits, 0x3D, make D83D and its low ten, 0x200, make
      // DE00.
      c -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (c >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
    text.remove_prefix(length);
  }
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  // One UTF-16 unit takes at most three UTF-8 bytes, so this bound keeps both sizes within int;
  // longer text gives an empty string.
  if (text.empty() || text.size() > INT_MAX / 3) return {};
  const int size = static_cast<int>(text.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace kelvane
